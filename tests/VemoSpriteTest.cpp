/*
 * Checks how a Sprite turns a figure's plates into drawn quads and how its animations change the
 * plate over time. The figure maps plate names to images of an imageset; showing a plate resolves
 * its image, and drawing combines that image with position, size, hot point, scale, rotation, flip
 * and colours into one quad, which the test environment's renderer keeps for inspection.
 * Animations run as actions of the scene's manager, which the tests step by hand so that each
 * moment is exact. A figure has to be set before a plate is shown or an animation played.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "VemoActionManager.h"
#include "VemoAnimationInstance.h"
#include "VemoException.h"
#include "VemoFigure.h"
#include "VemoImage.h"
#include "VemoImageset.h"
#include "VemoScene.h"
#include "VemoSprite.h"
#include "support/AssetEnvironment.h"

using namespace vemo;
using vemo_test::write_file;

namespace {

// Plates a, b, c and d are 16 x 16 cells of a 64 x 32 texture.
const char* const hero_imageset =
    "<Imageset Name=\"Hero\" Imagefile=\"hero.png\" NativeHorzRes=\"64\" NativeVertRes=\"32\">"
    "<Image Name=\"A\" XPos=\"0\" YPos=\"0\" Width=\"16\" Height=\"16\"/>"
    "<Image Name=\"B\" XPos=\"16\" YPos=\"0\" Width=\"16\" Height=\"16\"/>"
    "<Image Name=\"C\" XPos=\"32\" YPos=\"0\" Width=\"16\" Height=\"16\"/>"
    "<Image Name=\"D\" XPos=\"48\" YPos=\"16\" Width=\"16\" Height=\"16\"/>"
    "</Imageset>";

// Several entries are broken or unusual on purpose: ghost names an image the set lacks, bad has a
// frame naming a plate the figure lacks, late has nothing at time 0, and empty has no frames. The
// figure's 64 x 48 differs from the 16 x 16 images, so a size taken from the wrong one would show.
const char* const hero_figure =
    "<Figure Name=\"hero\" Width=\"64\" Height=\"48\">"
    "<Plate Name=\"a\" Value=\"set:Hero image:A\"/>"
    "<Plate Name=\"b\" Value=\"set:Hero image:B\"/>"
    "<Plate Name=\"c\" Value=\"set:Hero image:C\"/>"
    "<Plate Name=\"d\" Value=\"set:Hero image:D\"/>"
    "<Plate Name=\"ghost\" Value=\"set:Hero image:Nope\"/>"
    "<Animation Name=\"walk\" Duration=\"1\">"
    "<KeyFrame Time=\"0\" Value=\"a\"/><KeyFrame Time=\"0.5\" Value=\"b\"/><KeyFrame Time=\"0.9\" Value=\"c\"/>"
    "</Animation>"
    "<Animation Name=\"late\" Duration=\"1\">"
    "<KeyFrame Time=\"0.2\" Value=\"a\"/><KeyFrame Time=\"0.6\" Value=\"b\"/>"
    "</Animation>"
    "<Animation Name=\"empty\" Duration=\"1\"/>"
    "<Animation Name=\"bad\" Duration=\"1\"><KeyFrame Time=\"0\" Value=\"nope\"/></Animation>"
    "</Figure>";

// Members are destroyed in reverse order: the sprite goes before the scene it refers to, and both
// go before the environment that holds the figures and images.
class SpriteTest : public ::testing::Test {
protected:
    // The order counts: the files are written before the group is initialised and its imagesets
    // loaded, and the figure can be fetched only after that.
    void SetUp() override {
        dir = vemo_test::scratch_dir();
        env.declare("G", dir);
        write_file(dir / "hero.imageset", hero_imageset);
        write_file(dir / "hero.figure", hero_figure);
        env.initialise("G");
        env.imagesets().load_resource_group("G");
        figure = env.figures().get_figure("hero");
    }
    // Runs while sprite and scene both still exist, so no action is left aimed at the sprite when
    // it is destroyed.
    void TearDown() override { sprite.remove_all_action(); }

    // Steps the action manager alone, not the whole scene, so nothing but actions advances.
    void update(float seconds) { scene.action_manager()->update(seconds); }
    // Draws once and returns the quad just recorded. The reference points into the renderer's
    // list, which the next call clears, so each result must be checked before drawing again.
    const Render_Quad& drawn() {
        env.render.quads.clear();
        sprite.draw();
        EXPECT_EQ(env.render.quads.size(), 1u);
        return env.render.quads.front();
    }

    vemo_test::Asset_Environment env;
    std::filesystem::path dir;
    Figure* figure = nullptr;
    Scene scene{"s"};
    Sprite sprite{"hero", &scene};
};

// A small tolerance absorbs the rounding of the sine and cosine in turned quads.
void expect_corner(const Render_Vertex& v, float x, float y) {
    EXPECT_NEAR(v.x, x, 1e-4f);
    EXPECT_NEAR(v.y, y, 1e-4f);
}

void expect_uv(const Render_Vertex& v, float u, float vv) {
    EXPECT_FLOAT_EQ(v.u, u);
    EXPECT_FLOAT_EQ(v.v, vv);
}

}  // namespace

TEST_F(SpriteTest, FigureGivesSizeAndAFixedBoundBox) {
    EXPECT_EQ(sprite.get_type(), "Sprite_Entity");
    sprite.set_position(Point(10, 20));
    sprite.set_figure(figure);
    EXPECT_EQ(sprite.get_figure(), figure);
    EXPECT_FLOAT_EQ(sprite.size().width, 64.0f);
    EXPECT_FLOAT_EQ(sprite.size().height, 48.0f);
    // The box is fixed when the figure is set: (10, 20) plus 64 x 48 gives (74, 68). Moving the
    // sprite afterwards leaves it as it was.
    EXPECT_EQ(sprite.get_boundbox(), Rect(10, 20, 74, 68));
    sprite.set_position(Point(100, 100));
    EXPECT_EQ(sprite.get_boundbox(), Rect(10, 20, 74, 68));
    // A figure alone shows nothing; an image appears only once a plate is chosen.
    EXPECT_EQ(sprite.get_displayed_image(), nullptr);
}

TEST_F(SpriteTest, DisplayedPlateResolvesItsImage) {
    // Without a figure there is nowhere to look the plate up, so the call throws.
    try {
        sprite.set_displayed_plate("a");
        ADD_FAILURE();
    } catch (const scene_error& e) {
        EXPECT_STREQ(e.what(), "a sprite should set figure first.");
        EXPECT_STREQ(e.get_file(), "src/VemoSprite");
    }
    sprite.set_figure(figure);
    sprite.set_displayed_plate("b");
    EXPECT_TRUE(sprite.is_plate_displayed("b"));
    EXPECT_EQ(sprite.get_displayed_image()->get_name(), "B");
    Image* b = sprite.get_displayed_image();

    try {
        sprite.set_displayed_plate("zz");
        ADD_FAILURE();
    } catch (const scene_error& e) {
        EXPECT_STREQ(e.what(), "zz plate not exisit");
    }
    EXPECT_EQ(sprite.get_displayed_plate(), "zz");  // the name changed, the image did not
    EXPECT_EQ(sprite.get_displayed_image(), b);
    // The plate exists, but its image does not. That surfaces when the plate is shown, not when
    // the figure is loaded.
    EXPECT_THROW(sprite.set_displayed_plate("ghost"), scene_error);
}

TEST_F(SpriteTest, QuadCornersAboutTheHotPoint) {
    sprite.set_figure(figure);
    sprite.set_displayed_plate("b");
    sprite.set_position(Point(100, 50));
    sprite.set_size(Size(65, 33));

    // Hot point (0.5, 0.5) of 65 x 33 truncates to (32, 16).
    const Render_Quad& q = drawn();
    // Left is 100 - 32 = 68 and top is 50 - 16 = 34; adding the full 65 x 33 gives 133 and 67.
    // Vertices run clockwise from the top left.
    expect_corner(q.vertices[0], 68, 34);
    expect_corner(q.vertices[1], 133, 34);
    expect_corner(q.vertices[2], 133, 67);
    expect_corner(q.vertices[3], 68, 67);
    // Image B covers 16 to 32 of 64 across and 0 to 16 of 32 down, hence 0.25 to 0.5 and 0 to 0.5.
    expect_uv(q.vertices[0], 0.25f, 0.0f);
    expect_uv(q.vertices[2], 0.5f, 0.5f);
    EXPECT_EQ(q.blend, BLEND_MULTIPLY_ALPHA);

    // Scaled about the top-left corner, then turned a quarter clockwise.
    sprite.set_size(Size(20, 10));
    // With the hot point at the corner, the position is the corner that scaling and turning leave
    // in place: 20 x 10 scaled by (2, 3) is 40 x 30, so the far corner lands on (140, 80).
    sprite.set_hot(Point(0, 0));
    sprite.set_scale(Size(2, 3));
    const Render_Quad& s = drawn();
    expect_corner(s.vertices[0], 100, 50);
    expect_corner(s.vertices[2], 140, 80);
    sprite.set_rotation(static_cast<float>(M_PI / 2));
    const Render_Quad& r = drawn();
    expect_corner(r.vertices[0], 100, 50);
    expect_corner(r.vertices[1], 100, 90);  // (40, 0) turns to (0, 40)
    // The opposite corner (40, 30) turns to (-30, 40), which added to (100, 50) gives (70, 90).
    expect_corner(r.vertices[2], 70, 90);
    expect_corner(r.vertices[3], 70, 50);

    // A turn about the centre keeps the centre in place.
    sprite.set_scale(Size(1, 1));
    sprite.set_hot(Point(0.5f, 0.5f));
    sprite.set_rotation(0.3f);
    const Render_Quad& c = drawn();
    // Half of 20 x 10 is a whole (10, 5), so truncation shifts nothing and the mean of two
    // opposite corners is exactly the position.
    EXPECT_NEAR((c.vertices[0].x + c.vertices[2].x) / 2, 100.0f, 1e-4f);
    EXPECT_NEAR((c.vertices[0].y + c.vertices[2].y) / 2, 50.0f, 1e-4f);
    const float dx = c.vertices[1].x - c.vertices[0].x, dy = c.vertices[1].y - c.vertices[0].y;
    // The top edge keeps its length of 20 and follows the angle, so its two components are 20
    // times the cosine and the sine.
    EXPECT_NEAR(dx, 20 * std::cos(0.3f), 1e-4f);
    EXPECT_NEAR(dy, 20 * std::sin(0.3f), 1e-4f);
}

// A flip swaps texture coordinates between corners. Values such as -1 or 0.5 count as no flip, as
// the last case shows.
TEST_F(SpriteTest, FlipsTradeTextureCoordinatesOnlyForExactlyOne) {
    sprite.set_figure(figure);
    sprite.set_displayed_plate("d");  // u 0.75..1, v 0.5..1
    struct Case {
        Size flip;
        float u_left, u_right, v_top, v_bottom;
    } cases[] = {
        {Size(0, 0), 0.75f, 1.0f, 0.5f, 1.0f},
        {Size(1, 0), 1.0f, 0.75f, 0.5f, 1.0f},
        {Size(0, 1), 0.75f, 1.0f, 1.0f, 0.5f},
        {Size(1, 1), 1.0f, 0.75f, 1.0f, 0.5f},
        {Size(-1, 0.5f), 0.75f, 1.0f, 0.5f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flip.width << "," << c.flip.height);
        sprite.set_flip(c.flip);
        const Render_Quad& q = drawn();
        expect_uv(q.vertices[0], c.u_left, c.v_top);
        expect_uv(q.vertices[1], c.u_right, c.v_top);
        expect_uv(q.vertices[2], c.u_right, c.v_bottom);
        expect_uv(q.vertices[3], c.u_left, c.v_bottom);
    }
}

// Color_Rect takes its colours row by row, while the vertices run clockwise. So the third colour,
// 30 or 0x1E, ends up on vertex 3 at the bottom left, and the fourth, 40 or 0x28, on vertex 2. The
// alpha of 128 is the leading 0x80.
TEST_F(SpriteTest, ColoursAndBlendComeFromTheEntity) {
    sprite.set_figure(figure);
    sprite.set_displayed_plate("a");
    sprite.set_color(Color_Rect(Color(10, 0, 0, 128), Color(20, 0, 0, 128), Color(30, 0, 0, 128),
                                Color(40, 0, 0, 128)));
    sprite.set_blend(BLEND_ADD_ADDITIVE);
    const Render_Quad& q = drawn();
    EXPECT_EQ(q.vertices[0].color, 0x800A0000u);
    EXPECT_EQ(q.vertices[1].color, 0x80140000u);
    EXPECT_EQ(q.vertices[2].color, 0x80280000u);
    EXPECT_EQ(q.vertices[3].color, 0x801E0000u);
    EXPECT_EQ(q.blend, BLEND_ADD_ADDITIVE);
    EXPECT_EQ(q.texture, env.imagesets().get_imageset("Hero")->get_texture());
}

// Three reasons to draw nothing, one after another: no figure, a figure without a chosen plate,
// and a hidden sprite. One check at the end covers them all.
TEST_F(SpriteTest, HiddenOrImagelessSpritesDrawNothing) {
    sprite.draw();
    sprite.set_figure(figure);
    sprite.draw();
    sprite.set_displayed_plate("a");
    sprite.set_visible(false);
    sprite.draw();
    EXPECT_TRUE(env.render.quads.empty());
}

TEST_F(SpriteTest, AnimationShowsTheFrameDueAndEndsOnTheLast) {
    sprite.set_figure(figure);
    sprite.set_displayed_plate("d");
    // The second argument asks for the old plate to be restored between runs, the third for
    // looping.
    sprite.play_animation("walk", true, false);
    EXPECT_TRUE(sprite.is_animation_played("walk"));
    EXPECT_EQ(sprite.number_of_action(), 0);  // filed at the next update

    // The running total after each step decides the plate: 0.4 shows a, 0.5 reaches b, 0.8 is
    // still short of c at 0.9, and 1.5 is past the end.
    update(0.4f);
    EXPECT_EQ(sprite.get_displayed_plate(), "a");
    update(0.1f);
    EXPECT_EQ(sprite.get_displayed_plate(), "b");
    update(0.3f);
    EXPECT_EQ(sprite.get_displayed_plate(), "b");
    update(0.7f);  // past the end: the last frame, no restore
    EXPECT_EQ(sprite.get_displayed_plate(), "c");
    update(0.1f);  // found done
    update(0.1f);  // deleted
    EXPECT_EQ(sprite.number_of_action(), 0);
    EXPECT_EQ(sprite.get_displayed_plate(), "c");
    // The name outlives the run: it stays until stop_animation clears it or another animation is
    // played.
    EXPECT_EQ(sprite.get_play_animation(), "walk");

    // The finished action is gone; stopping and playing again must not touch it.
    sprite.stop_animation();
    EXPECT_EQ(sprite.get_play_animation(), "");
    sprite.play_animation("walk", false, false);
    // A step of zero length files the new action without moving the animation on.
    update(0.0f);
    EXPECT_EQ(sprite.number_of_action(), 1);
}

// At 0.1 no frame of late is due yet, since its first comes at 0.2, so the lookup falls back to
// the last one, b. At 0.2 the first takes over.
TEST_F(SpriteTest, BeforeTheFirstFrameTheLastFrameShows) {
    sprite.set_figure(figure);
    sprite.play_animation("late", false, false);
    update(0.1f);
    EXPECT_EQ(sprite.get_displayed_plate(), "b");
    update(0.1f);
    EXPECT_EQ(sprite.get_displayed_plate(), "a");

    sprite.set_displayed_plate("d");
    // With no frames there is nothing to fall back on, and the plate stays untouched.
    sprite.play_animation("empty", false, false);
    update(0.5f);
    EXPECT_EQ(sprite.get_displayed_plate(), "d");
}

TEST_F(SpriteTest, LoopingRestartsAndRestoresBetweenRuns) {
    sprite.set_figure(figure);
    sprite.set_displayed_plate("d");
    sprite.play_animation("walk", true, true);
    update(0.6f);
    EXPECT_EQ(sprite.get_displayed_plate(), "b");
    update(0.6f);  // the run ends in this step: restored to the plate saved at the start
    EXPECT_EQ(sprite.get_displayed_plate(), "d");
    update(0.2f);
    EXPECT_EQ(sprite.get_displayed_plate(), "a");
    update(0.4f);
    // At least 0.6 into the second run: past b at 0.5 and, even with the 0.2 left over from the
    // first run, short of c at 0.9.
    EXPECT_EQ(sprite.get_displayed_plate(), "b");

    sprite.stop_animation();  // no restore on stop: the plate stays
    EXPECT_EQ(sprite.get_play_animation(), "");
    // Stopping is followed by an empty step before the action count is checked.
    update(0.0f);
    EXPECT_EQ(sprite.number_of_action(), 0);
    EXPECT_EQ(sprite.get_displayed_plate(), "b");
}

TEST_F(SpriteTest, PlayingAgainReplacesTheAnimationBefore) {
    sprite.set_figure(figure);
    sprite.play_animation("walk", false, true);
    update(0.1f);
    sprite.play_animation("late", false, true);
    update(0.3f);
    // Both animations loop, so the first would never have ended by itself; a count of one means
    // that playing the second removed it.
    EXPECT_EQ(sprite.number_of_action(), 1);
    EXPECT_TRUE(sprite.is_animation_played("late"));
    EXPECT_EQ(sprite.get_displayed_plate(), "a");
}

TEST_F(SpriteTest, AnimationErrors) {
    sprite.set_figure(figure);
    sprite.play_animation("walk", false, true);
    update(0.1f);
    try {
        sprite.play_animation("fly", false, false);
        ADD_FAILURE();
    } catch (const scene_error& e) {
        EXPECT_STREQ(e.what(), "fly animation not exisit");
    }
    // The running animation is stopped and the new name stored before the lookup fails, so after
    // the error the sprite carries a name that has no action behind it.
    EXPECT_EQ(sprite.get_play_animation(), "fly");
    update(0.0f);
    EXPECT_EQ(sprite.number_of_action(), 0);  // the walk was stopped first

    // A frame naming a plate the figure lacks fails in the update.
    sprite.play_animation("bad", false, false);
    // The play call accepts the animation, because a frame's plate is looked up only when the
    // frame is shown.
    EXPECT_THROW(update(0.1f), scene_error);

    Sprite bare("bare", &scene);
    // A sprite without a figure has no animations to choose from, so playing one throws as well.
    EXPECT_THROW(bare.play_animation("walk", false, false), scene_error);
}

TEST_F(SpriteTest, AnimationInstanceIsAnIntervalOfTheAnimationsLength) {
    sprite.set_figure(figure);
    Animation_Instance* instance = sprite.animation_instance("walk", true);
    EXPECT_FLOAT_EQ(instance->duration(), 1.0f);
    sprite.set_displayed_plate("d");
    // The instance is driven directly here, without the action manager: start, step, then stop.
    instance->start_with_target(&sprite);
    instance->step(0.95f);
    EXPECT_EQ(sprite.get_displayed_plate(), "c");
    instance->stop();
    // Stopping the instance itself restores the plate saved at the start, because it was made with
    // true. It also drops its target and counts as done, though only 0.95 of 1.0 had passed.
    EXPECT_EQ(sprite.get_displayed_plate(), "d");
    EXPECT_TRUE(instance->is_done());
    EXPECT_EQ(instance->target(), nullptr);
    // It was never handed to a manager, so the test has to delete it.
    delete instance;
}

// A plate's image is found once and kept; a lost image, a changed plate or a
// changed imageset makes the next change of plate look it up again.
TEST_F(SpriteTest, PlateImagesAreLookedUpAgainAfterTheyChange) {
    sprite.set_figure(figure);
    Imageset* hero = env.imagesets().get_imageset("Hero");
    sprite.set_displayed_plate("b");
    Image* b = sprite.get_displayed_image();
    // Another plate in between makes the second request for b a real change; it must still find
    // the same image.
    sprite.set_displayed_plate("a");
    sprite.set_displayed_plate("b");
    EXPECT_EQ(sprite.get_displayed_image(), b);

    hero->undefine_image("B");
    // The image kept earlier must not be used once the set has dropped it; an error is wanted, not
    // a stale pointer.
    EXPECT_THROW(sprite.set_displayed_plate("b"), scene_error);
    // The new area differs from the old one, so the test can tell the new image from a leftover.
    hero->define_image("B", Rect(0, 16, 16, 32));
    sprite.set_displayed_plate("b");
    ASSERT_NE(sprite.get_displayed_image(), nullptr);
    EXPECT_EQ(sprite.get_displayed_image()->get_name(), "B");
    EXPECT_EQ(sprite.get_displayed_image()->get_area(), Rect(0, 16, 16, 32));

    figure->undefine_plate("b");
    // The plate now names image C. Comparing addresses proves that the set's own image is shown,
    // not one remembered under the old definition.
    figure->define_plate("b", "set:Hero image:C");
    sprite.set_displayed_plate("b");
    EXPECT_EQ(sprite.get_displayed_image(), &hero->get_image("C"));

    // Made, copied, assigned or destroyed, an imageset moves the generation
    // on (unloaded ones here: they hold no texture).
    std::uint64_t before = Imageset::images_generation();
    {
        // Each step checks only that the number differs from the one before; how far it moves is
        // left open.
        Imageset one("One", "one.png", "G", Size(8, 8));
        EXPECT_NE(Imageset::images_generation(), before);
        before = Imageset::images_generation();
        Imageset two(one);
        EXPECT_NE(Imageset::images_generation(), before);
        before = Imageset::images_generation();
        two = one;
        EXPECT_NE(Imageset::images_generation(), before);
        // Taken before the scope closes, so the last check covers the destruction of both sets.
        before = Imageset::images_generation();
    }
    EXPECT_NE(Imageset::images_generation(), before);
}
