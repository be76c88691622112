// Sprites, animations, labels, buttons and the cursor drawn through the
// software Direct3D device and compared with golden pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "VemoButton.h"
#include "VemoCheckButton.h"
#include "VemoDirector.h"
#include "VemoImageset.h"
#include "VemoImagesetManager.h"
#include "VemoLabel.h"
#include "VemoMouseCursor.h"
#include "VemoRenderLine.h"
#include "VemoRenderQuad.h"
#include "VemoRenderSystem.h"
#include "VemoResourceGroupManager.h"
#include "VemoRoot.h"
#include "VemoScene.h"
#include "VemoSprite.h"
#include "stb_image_write.h"
#include "support/BackBuffer.h"
#include "support/GoldenImage.h"
#include "support/ScratchFiles.h"

using namespace vemo;
using vemo_test::write_file;

namespace {

// The build has to define VEMO_TEST_SOURCE_DIR as a string.
const std::string golden_dir = std::string(VEMO_TEST_SOURCE_DIR) + "/golden";
// The rasterizer is exact; the margin only absorbs float rounding on other compilers.
const int tolerance = 2;

// The channel order is the one stbi_write_png expects for four components, since save hands over
// the raw array; reordering the fields would swap colours in the files.
struct Rgba {
    unsigned char r, g, b, a;
};

// A picture drawn pixel by pixel into a PNG.
class Picture {
public:
    // Pixels start out as transparent black, so whatever is not filled lets the background show
    // through in the golden pictures.
    Picture(int w, int h) : w_(w), h_(h), pixels_(static_cast<size_t>(w) * h, Rgba{0, 0, 0, 0}) {}
    // Overwrites the pixels instead of blending, so later fills lie on top. The rectangle is not
    // clipped and must fit the picture: a too large x would run into the next row.
    void fill(int x0, int y0, int w, int h, Rgba c) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) pixels_[static_cast<size_t>(y) * w_ + x] = c;
    }
    // Rows are packed without padding, so the stride is the width times four bytes.
    void save(const std::filesystem::path& path) const {
        stbi_write_png(path.string().c_str(), w_, h_, 4, pixels_.data(), w_ * 4);
    }

private:
    int w_, h_;
    std::vector<Rgba> pixels_;
};

// Cells of 16 x 16 in a 64 x 64 texture. Row 0: four plates of an arrow-like
// mark pointing right (a bar and a head), each in its own colour, so turns and
// flips show. Row 1: button looks (normal, hover, pushed, disabled). Row 2:
// checked looks. Row 3: the cursor. Glyphs: 5 letters of widths 4..12.
void write_textures(const std::filesystem::path& dir) {
    Picture art(64, 64);
    const Rgba plate_colours[4] = {{230, 60, 60, 255}, {60, 200, 60, 255}, {70, 110, 240, 255}, {240, 220, 40, 255}};
    for (int i = 0; i < 4; ++i) {
        // Bar and head together are symmetric from top to bottom, so they reveal only a left-right
        // flip; the corner dot is what reveals an upside-down one. For plate 1 the bar covers x 17
        // to 25 and the head x 26 to 29, inside the cell from 16 to 31.
        art.fill(i * 16 + 1, 6, 9, 4, plate_colours[i]);   // the bar
        art.fill(i * 16 + 10, 3, 4, 10, plate_colours[i]); // the head
        art.fill(i * 16 + 1, 1, 2, 2, Rgba{255, 255, 255, 255});  // a dot at the top-left
    }
    // The last look is half transparent, so the disabled button also tests blending with the
    // background.
    const Rgba looks[4] = {{90, 90, 90, 255}, {140, 140, 200, 255}, {40, 40, 120, 255}, {60, 60, 60, 128}};
    for (int i = 0; i < 4; ++i) {
        art.fill(i * 16, 16, 16, 16, looks[i]);
        art.fill(i * 16 + 4, 20, 8, 8, Rgba{255, 255, 255, 255});
        // The checked look keeps the border colour of the unchecked one and differs only in its
        // middle, so a picture tells both the state and the checked flag.
        art.fill(i * 16, 32, 16, 16, looks[i]);
        art.fill(i * 16 + 3, 35, 10, 10, Rgba{40, 220, 40, 255});  // the tick of the checked looks
    }
    // Integer division gives row widths 1, 1, 2, 2 up to 6, 6: a stepped triangle that shows which
    // way up the cursor is drawn.
    for (int y = 0; y < 12; ++y) art.fill(0, 48 + y, y / 2 + 1, 1, Rgba{255, 255, 255, 255});
    art.save(dir / "art.png");

    Picture glyphs(64, 16);
    const Rgba glyph_colours[5] = {{250, 250, 250, 255}, {250, 160, 60, 255}, {90, 200, 250, 255},
                                   {250, 90, 200, 255}, {160, 250, 90, 255}};
    int x = 0;
    for (int i = 0; i < 5; ++i) {
        // Widths run 4, 6, 8, 10, 12, so the glyphs begin at x = 0, 4, 10, 18 and 28. The loop
        // that writes the imageset repeats this formula, and the two must stay the same or the
        // images would cut through neighbouring glyphs.
        const int w = 4 + 2 * i;
        // One column less than the glyph's width is painted, which leaves a gap between letters in
        // a line.
        glyphs.fill(x, 0, w - 1, 10, glyph_colours[i]);
        x += w;
    }
    glyphs.save(dir / "glyphs.png");

    std::string art_set =
        "<Imageset Name=\"Art\" Imagefile=\"art.png\" NativeHorzRes=\"64\" NativeVertRes=\"64\">";
    for (int i = 0; i < 4; ++i) {
        // The rectangles written here must match the 16-pixel cells painted above; for i = 2 all
        // three images begin at x = 32.
        const std::string n = std::to_string(i), px = std::to_string(i * 16);
        art_set += "<Image Name=\"plate" + n + "\" XPos=\"" + px + "\" YPos=\"0\" Width=\"16\" Height=\"16\"/>";
        art_set += "<Image Name=\"look" + n + "\" XPos=\"" + px + "\" YPos=\"16\" Width=\"16\" Height=\"16\"/>";
        art_set += "<Image Name=\"checked" + n + "\" XPos=\"" + px + "\" YPos=\"32\" Width=\"16\" Height=\"16\"/>";
    }
    art_set += "<Image Name=\"cursor\" XPos=\"0\" YPos=\"48\" Width=\"8\" Height=\"12\"/></Imageset>";
    write_file(dir / "art.imageset", art_set);

    std::string glyph_set =
        "<Imageset Name=\"Glyphs\" Imagefile=\"glyphs.png\" NativeHorzRes=\"64\" NativeVertRes=\"16\">";
    std::string font = "<Font Name=\"Blocks\" Type=\"Pixmap\" Width=\"8\" Height=\"12\">";
    // The offset still holds 40 from painting the glyphs and has to start from 0 again.
    x = 0;
    for (int i = 0; i < 5; ++i) {
        const int w = 4 + 2 * i;
        // Builds a string of one character, which names the glyph's image; the font refers to it
        // by the same name.
        const std::string c(1, static_cast<char>('a' + i));
        glyph_set += "<Image Name=\"" + c + "\" XPos=\"" + std::to_string(x) + "\" YPos=\"0\" Width=\"" +
                     std::to_string(w) + "\" Height=\"10\"/>";
        // 'a' + i is an int, so to_string writes the number: the codepoints are 97 to 101, not the
        // letters themselves.
        font += "<Letter Codepoint=\"" + std::to_string('a' + i) + "\" Value=\"set:Glyphs image:" + c + "\"/>";
        x += w;
    }
    write_file(dir / "glyphs.imageset", glyph_set + "</Imageset>");
    write_file(dir / "blocks.font", font + "</Font>");

    // The key frames name plates of this figure, and the plates name images of the Art set, so a
    // renamed image breaks the chain here. The four frames divide the one-second run into
    // quarters.
    write_file(dir / "arrow.figure",
               "<Figure Name=\"arrow\" Width=\"32\" Height=\"32\">"
               "<Plate Name=\"red\" Value=\"set:Art image:plate0\"/>"
               "<Plate Name=\"green\" Value=\"set:Art image:plate1\"/>"
               "<Plate Name=\"blue\" Value=\"set:Art image:plate2\"/>"
               "<Plate Name=\"yellow\" Value=\"set:Art image:plate3\"/>"
               "<Animation Name=\"cycle\" Duration=\"1\">"
               "<KeyFrame Time=\"0\" Value=\"red\"/><KeyFrame Time=\"0.25\" Value=\"green\"/>"
               "<KeyFrame Time=\"0.5\" Value=\"blue\"/><KeyFrame Time=\"0.75\" Value=\"yellow\"/>"
               "</Animation></Figure>");
}

// Sets up a small window, loads freshly written assets and keeps a scene that the tests fill. A
// test places its objects, draws one frame and compares the result with a picture. Sprites made
// through the helper are detached in TearDown; labels and buttons have to be taken off the root
// layer by the test itself.
class AssetPicturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        rs = root.render_system();
        ASSERT_NE(rs, nullptr);
        // The size is set ahead of initialise, and the positions in the tests and the golden
        // pictures count on 160 x 120.
        rs->set_config_options("Width", "160");
        rs->set_config_options("Height", "120");
        root.initialise("pictures");
        const auto dir = vemo_test::scratch_dir();
        // The files must exist before the group that points at their directory is initialised and
        // loaded.
        write_textures(dir);
        groups = Resource_Group_Manager::singleton();
        groups->declare_resource_group("Pictures", dir.string() + "/");
        groups->initialise_resource_group("Pictures");
        groups->load_resource_group("Pictures");
        // The set comes from art.imageset, so it can be looked up only once the group is loaded.
        art = Imageset_Manager::singleton()->get_imageset("Art");
    }
    // Actions go first and the sprite then leaves the layer, so the layer holds none of these
    // sprites when the scene is cleared. This also runs when SetUp fails, in which case the list
    // is empty.
    void TearDown() override {
        for (Sprite* s : sprites) {
            s->remove_all_action();
            scene.get_root_layer()->detach_entity(s);
        }
        scene.clear_scene();
    }

    // Attaches a sprite showing the red plate and remembers it for TearDown. Nothing is drawn yet,
    // so a test can go on changing the returned sprite until draw_frame.
    Sprite* sprite(const std::string& name, Point at) {
        Sprite* s = scene.create_sprite(name, "arrow");
        s->set_position(at);
        s->set_displayed_plate("red");
        scene.get_root_layer()->attach_entity(s);
        sprites.push_back(s);
        return s;
    }
    void draw_frame(float seconds = 0.0f) {
        // A failure here returns only from this helper; the test goes on to its comparison.
        ASSERT_TRUE(rs->begin_scene());
        rs->clear(0xFF203040);
        // The time is applied before drawing, so the picture shows the state after the step. With
        // the default of 0 no time passes.
        scene.update(seconds);
        scene.draw();
        rs->end_scene();
    }
    ::testing::AssertionResult matches(const std::string& name, bool ties_on_edges = false) {
        return vemo_test::matches_golden(rs->device(), golden_dir, name, tolerance, ties_on_edges);
    }

    // Declared first, so it is built before the scene and destroyed after it.
    Root root;
    Render_System* rs = nullptr;
    Resource_Group_Manager* groups = nullptr;
    Imageset* art = nullptr;
    Scene scene{"pictures"};
    // Plain pointers kept for detaching; the fixture doesn't delete the sprites.
    std::vector<Sprite*> sprites;
};

}  // namespace

TEST_F(AssetPicturesTest, SpriteTurnedScaledAndFlippedAboutItsHotPoint) {
    // Keeps the default transform, which gives the other sprites in the picture something to be
    // compared with.
    sprite("plain", Point(24, 24));
    sprite("turned", Point(72, 24))->set_rotation(static_cast<float>(M_PI / 4));
    Sprite* scaled = sprite("scaled", Point(104, 8));
    scaled->set_hot(Point(0, 0));
    scaled->set_scale(Size(1.5f, 0.75f));
    Sprite* flipped = sprite("flipped", Point(24, 80));
    flipped->set_flip(Size(1, 0));
    Sprite* both = sprite("both", Point(72, 80));
    // A flip on both axes equals a half turn, so together with the turn of -90 degrees the result
    // does not depend on which is applied first.
    both->set_flip(Size(1, 1));
    both->set_rotation(static_cast<float>(-M_PI / 2));
    Sprite* tinted = sprite("tinted", Point(128, 84));
    tinted->set_displayed_plate("yellow");
    tinted->set_hot(Point(1, 1));
    // Four different corners make swapped corners visible, and the last one adds an alpha of 128.
    tinted->set_color(Color_Rect(Color(255, 0, 0, 255), Color(0, 255, 0, 255), Color(0, 0, 255, 255),
                                 Color(255, 255, 255, 128)));
    draw_frame();
    EXPECT_TRUE(matches("sprite_transforms"));
}

TEST_F(AssetPicturesTest, AnimationPlatesOverTime) {
    Sprite* s = sprite("runner", Point(80, 60));
    s->play_animation("cycle", false, true);
    const struct {
        float step;
        // The steps add up to 0.1, 0.4, 0.8 and 1.1 s, which the picture names repeat. They show
        // red, green, yellow and yellow again; blue, due from 0.5 to 0.75 s, is stepped over.
        const char* picture;
    } frames[] = {{0.1f, "animation_0_1s"}, {0.3f, "animation_0_4s"}, {0.4f, "animation_0_8s"},
                  {0.3f, "animation_1_1s"}};
    for (const auto& f : frames) {
        draw_frame(f.step);
        EXPECT_TRUE(matches(f.picture)) << f.picture;
    }
    // The run ended in the last step: the new run shows its first frame from the next step.
    EXPECT_EQ(s->get_displayed_plate(), "yellow");
}

TEST_F(AssetPicturesTest, LabelAlignmentsAndLineBreaks) {
    const struct {
        unsigned int align;
        Point at;
        // The letters a to e are 4 to 12 pixels wide, so "abcde" takes 40 pixels and "ab" only 10.
        // Lines of such different lengths are what make the alignments distinguishable.
        const char* text;
    } labels[] = {
        {0, Point(4, 4), "abcde\nab"},   {1, Point(4, 4), "ec\ncab"},     {2, Point(4, 4), "de\nabcd"},
        {4, Point(4, 60), "aaa\nbb"},    {8, Point(80, 60), "eeee\nc\nd"},
    };
    int i = 0;
    for (const auto& l : labels) {
        // The first three labels share one position and box, so only their alignment keeps them
        // apart.
        Label* label = scene.create_label("label" + std::to_string(i++), Size(150, 50));
        label->set_font("Blocks");
        label->set_text(l.text);
        label->set_align(l.align);
        label->set_position(l.at);
        scene.get_root_layer()->attach_entity(label);
    }
    draw_frame();
    // The frame is already drawn, so detaching doesn't alter the picture; TearDown looks after
    // sprites only.
    scene.get_root_layer()->detach_all_entitys();
    // The centred label's glyph edges fall on x = 80, exactly on pixel centres.
    EXPECT_TRUE(matches("label_alignments", true));
}

TEST_F(AssetPicturesTest, ButtonLooks) {
    const char* names[4] = {"normal", "hover", "pushed", "disabled"};
    std::vector<Button*> buttons;
    for (int i = 0; i < 4; ++i) {
        Button* b = scene.create_button(names[i], Size(16, 16));
        // The buttons stand at x = 16, 52, 88 and 124, which leaves 20 pixels between them.
        b->set_position(Point(16.0f + i * 36.0f, 50));
        // The fourth slot is left null; the disabled look goes into the fifth.
        b->set_image(&art->get_image("look0"), &art->get_image("look1"), &art->get_image("look2"), nullptr,
                     &art->get_image("look3"));
        scene.get_root_layer()->add_child(b);
        buttons.push_back(b);
    }
    scene.handle_mouse_move(16 + 36 + 4, 54);   // over the second
    scene.handle_mouse_move(16 + 72 + 4, 54);   // over the third, then press it
    // No release follows, so the third button is still pressed when the frame is drawn.
    scene.handle_mouse_down(16 + 72 + 4, 54, MB_Left);
    buttons[3]->set_disable(true);
    // The pointer has moved on to the third button, so the second is told directly that the mouse
    // entered to show its hover look.
    buttons[1]->mouse_enter();
    draw_frame();
    EXPECT_TRUE(buttons[2]->pressed());
    EXPECT_TRUE(matches("button_looks"));
    scene.get_root_layer()->remove_all_children();
}

TEST_F(AssetPicturesTest, CheckButtonToggling) {
    CheckButton* check = scene.create_check_button("check", Size(16, 16));
    check->set_position(Point(72, 52));
    check->set_image(&art->get_image("look0"), &art->get_image("look1"), &art->get_image("look2"), nullptr,
                     &art->get_image("look3"));
    check->set_checked_image(&art->get_image("checked0"), &art->get_image("checked1"),
                             &art->get_image("checked2"), nullptr, &art->get_image("checked3"));
    scene.get_root_layer()->add_child(check);
    draw_frame();
    EXPECT_TRUE(matches("check_button_unchecked"));
    // A press and a release at the same point, inside the button, make the click that toggles it.
    scene.handle_mouse_down(75, 55, MB_Left);
    scene.handle_mouse_up(75, 55, MB_Left);
    // Takes the mouse off the button, so that the picture shows the normal checked look and not
    // the hover one.
    scene.handle_mouse_move(0, 0);
    draw_frame();
    EXPECT_TRUE(check->get_checked());
    EXPECT_TRUE(matches("check_button_checked"));
    scene.get_root_layer()->remove_all_children();
}

TEST_F(AssetPicturesTest, CursorIsDrawnAboveTheScene) {
    Sprite* s = sprite("under", Point(80, 60));
    s->set_scale(Size(2, 2));
    // root.render_one_frame draws the scene given to the director, unlike draw_frame, which draws
    // the fixture's scene directly.
    Director::singleton()->push_scene(&scene);
    Mouse_Cursor* cursor = Mouse_Cursor::singleton();
    cursor->set_image("Art", "cursor");
    cursor->set_position(Point(76, 56));
    root.render_one_frame();
    EXPECT_TRUE(matches("cursor_on_top"));
    // Lies outside on both axes, so the cursor has to be held at the right and bottom edges at
    // once.
    cursor->set_position(Point(500, 500));  // held inside the 160 x 120 window
    root.render_one_frame();
    EXPECT_TRUE(matches("cursor_confined"));
    // The cursor is a singleton outside the fixture, so its image is taken off by hand.
    cursor->set_image(nullptr);
}

// With no texture, a quad or line shows its vertex colour whichever way the
// colour is combined: the texture stage is disabled, not fed a white texel.
// Windows' own Direct3D draws the same.
TEST_F(AssetPicturesTest, UntexturedQuadsAndLinesShowTheirVertexColourInEveryBlendMode) {
    const std::uint32_t background = 0xFF203040, colour = 0xFFC83C28;
    const struct {
        Render_Blend blend;
        // For the additive modes the channels are summed: C8 + 20 = E8, 3C + 30 = 6C and 28 + 40 =
        // 68, with no channel reaching its limit here.
        std::uint32_t expected;  // over the background
    } cases[] = {
        {BLEND_MULTIPLY_ADDITIVE, 0xFFE86C68},  // colour + background, saturated
        {BLEND_ADD_ADDITIVE, 0xFFE86C68},
        {BLEND_MULTIPLY_ALPHA, colour},
        {BLEND_ADD_ALPHA, colour},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(rs->begin_scene());
        // Clearing for each case keeps the additive results from piling up on the previous one.
        rs->clear(background);
        Render_Quad quad;
        quad.blend = c.blend;
        // The corners go around the rectangle. Listing them row by row instead would cross two of
        // the sides.
        const float corners[4][2] = {{20, 20}, {60, 20}, {60, 50}, {20, 50}};
        for (int i = 0; i < 4; ++i) {
            quad.vertices[i].x = corners[i][0];
            quad.vertices[i].y = corners[i][1];
            quad.vertices[i].color = colour;
        }
        rs->draw_quad(&quad);
        Render_Line line;
        line.blend = c.blend;
        line.vertices[0].x = 80;
        // Halfway between two pixel rows, which is why rows 70 and 71 are both read below.
        line.vertices[0].y = 70.5f;
        line.vertices[1].x = 140;
        line.vertices[1].y = 70.5f;
        line.vertices[0].color = line.vertices[1].color = colour;
        rs->draw_line(&line);
        rs->end_scene();

        vemo_test::Back_Buffer frame;
        ASSERT_TRUE(vemo_test::read_back_buffer(rs->device(), &frame));
        // (40, 35) is the middle of the quad, far from its edges. The mask drops alpha, so only
        // red, green and blue are compared.
        EXPECT_EQ(frame.at(40, 35) & 0xFFFFFF, c.expected & 0xFFFFFF) << "quad, blend " << c.blend;
        // The line's row may land on either side of .5 on another rasterizer: look at both.
        const bool line_drawn = (frame.at(110, 70) & 0xFFFFFF) == (c.expected & 0xFFFFFF) ||
                                (frame.at(110, 71) & 0xFFFFFF) == (c.expected & 0xFFFFFF);
        EXPECT_TRUE(line_drawn) << "line, blend " << c.blend << ": " << std::hex << frame.at(110, 70) << " "
                                << frame.at(110, 71);
    }
}
