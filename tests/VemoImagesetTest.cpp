/*
 * Checks imagesets from their definition in a file to the quads they draw, against a fake renderer
 * that records textures made, textures given back and quads. A file is written into a scratch
 * folder, and initialising group "G" turns it into an Imageset with its named images, still
 * without a texture. load() then makes the texture, draw() computes a quad from the image's area
 * and the set's native size, and unload() gives the texture back. Errors are checked by kind and
 * exact message, and copies of a set must share one texture until the last one lets go.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "VemoException.h"
#include "VemoImage.h"
#include "VemoImageset.h"
#include "VemoImagesetManager.h"
#include "support/AssetEnvironment.h"

using namespace vemo;
using vemo_test::write_file;

namespace {

// The native size of 256 x 128 makes the texture coordinates exact binary fractions: Icon starts
// at u = 64 / 256 = 0.25. Icon also lies inside OkNormal's area, as images of one set may overlap.
const char* const buttons_file =
    "<Imageset Name=\"Buttons\" Imagefile=\"buttons.png\" NativeHorzRes=\"256\" NativeVertRes=\"128\">\n"
    "  <Image Name=\"OkNormal\" XPos=\"0\" YPos=\"0\" Width=\"96\" Height=\"32\"/>\n"
    "  <Image Name=\"OkPushed\" XPos=\"0\" YPos=\"32\" Width=\"96\" Height=\"32\"/>\n"
    "  <Image Name=\"Icon\" XPos=\"64\" YPos=\"0\" Width=\"32\" Height=\"32\"/>\n"
    "</Imageset>\n";

class ImagesetTest : public ::testing::Test {
protected:
    // The group must be declared with its folder before load_file() can initialise it.
    void SetUp() override { dir = vemo_test::scratch_dir(); env.declare("G", dir); }

    // Writes one imageset file and initialises the group.
    void load_file(const std::string& content, const std::string& file = "a.imageset") {
        write_file(dir / file, content);
        env.imagesets().initialise_resource_group("G");
    }

    vemo_test::Asset_Environment env;
    std::filesystem::path dir;
};

// Runs f and gives the message of the E it throws. An exception of another kind passes through and
// fails the test, and no exception gives a text that matches no expected message. With source
// given, the file recorded in the error is checked as well.
template <class E, class F>
std::string error_of(F f, const char* source = nullptr) {
    try {
        f();
    } catch (const E& e) {
        if (source) {
            EXPECT_STREQ(e.get_file(), source);
        }
        return e.what();
    }
    return "<no error>";
}

// Checks one corner: its screen position, a depth of 0 and its texture coordinates.
void expect_point(const Render_Vertex& v, float x, float y, float u, float vv) {
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, 0.0f);
    EXPECT_FLOAT_EQ(v.u, u);
    EXPECT_FLOAT_EQ(v.v, vv);
}

}  // namespace

TEST_F(ImagesetTest, ConstructionDefinesTheFullImage) {
    Imageset set("S", "s.png", "G", Size(64, 32));
    EXPECT_EQ(set.get_name(), "S");
    // get_size() does not count images: it is 0 here although full_image is already defined.
    EXPECT_EQ(set.get_size(), 0u);
    EXPECT_EQ(set.get_load_state(), Resource::unloaded);
    ASSERT_EQ(set.get_image_count(), 1u);
    EXPECT_EQ(set.get_image("full_image").get_area(), Rect(0, 0, 64, 32));
    EXPECT_EQ(set.get_image("full_image").get_imageset(), &set);
    EXPECT_EQ(set.get_image("full_image").imageset_name(), "S");
    EXPECT_EQ(set.get_texture(), nullptr);

    set.define_image("a", Point(3, 4), Size(10, 20));
    // An area is stored by its edges, left, top, right and bottom, so a position of (3, 4) and a
    // size of 10 x 20 end at 13 and 24.
    EXPECT_EQ(set.get_image("a").get_area(), Rect(3, 4, 13, 24));
    EXPECT_FLOAT_EQ(set.get_image_width("a"), 10.0f);
    EXPECT_FLOAT_EQ(set.get_image_height("a"), 20.0f);
    EXPECT_FLOAT_EQ(set.get_image_size("a").width, 10.0f);

    // Removing a name that is not there is no error and changes nothing. full_image has no special
    // protection: undefine_all_images() takes it away too.
    set.undefine_image("absent");
    EXPECT_EQ(set.get_image_count(), 2u);
    set.undefine_all_images();
    EXPECT_EQ(set.get_image_count(), 0u);
    EXPECT_FALSE(set.is_image_defined("full_image"));
}

TEST_F(ImagesetTest, DefineAndLookupErrors) {
    Imageset set("S", "s.png", "G", Size(64, 32));
    // Defining a name twice is refused, never a silent replacement, and that holds for the
    // built-in full_image. Messages are compared letter by letter, the trailing blank included.
    EXPECT_EQ(error_of<scene_error>([&] { set.define_image("full_image", Rect()); }, "src/VemoImageset"),
              "full_image Imageset::define_image  image is defined ");
    EXPECT_EQ(error_of<scene_error>([&] { set.get_image("x"); }, "src/VemoImageset"), "x image not exisit");
    // The size, width and height queries fail with the same error as get_image(); none of them
    // falls back to 0.
    EXPECT_EQ(error_of<scene_error>([&] { set.get_image_size("x"); }), "x image not exisit");
    EXPECT_EQ(error_of<scene_error>([&] { set.get_image_width("x"); }), "x image not exisit");
    EXPECT_EQ(error_of<scene_error>([&] { set.get_image_height("x"); }), "x image not exisit");
}

TEST_F(ImagesetTest, AroundAnExistingTexture) {
    vemo_test::Fake_Texture texture("", "", Size(512, 64));
    // Built around a texture, the set takes its native size from it and defines no full_image,
    // unlike the constructor that takes a file name.
    Imageset set("T", &texture);
    EXPECT_EQ(set.get_texture(), &texture);
    EXPECT_FLOAT_EQ(set.get_native_size().width, 512.0f);
    EXPECT_FLOAT_EQ(set.get_native_size().height, 64.0f);
    EXPECT_EQ(set.get_image_count(), 0u);
    set.unload();  // hands the texture back: not the renderer's, so it stays
    EXPECT_EQ(env.render.destroyed.size(), 1u);
}

TEST_F(ImagesetTest, FileDefinesImagesOverTheFullImage) {
    load_file(buttons_file);
    Imageset* set = env.imagesets().get_imageset("Buttons");
    // Three images from the file and the full_image that every set built from a file starts with.
    EXPECT_EQ(set->get_image_count(), 4u);
    EXPECT_EQ(set->get_image("full_image").get_area(), Rect(0, 0, 256, 128));
    // YPos 32 plus Height 32 puts the bottom edge at 64.
    EXPECT_EQ(set->get_image("OkPushed").get_area(), Rect(0, 32, 96, 64));
    EXPECT_FLOAT_EQ(set->get_native_size().width, 256.0f);
    EXPECT_FLOAT_EQ(set->get_native_size().height, 128.0f);
    // Reading the definition makes no texture; that waits for load().
    EXPECT_EQ(set->get_load_state(), Resource::unloaded);
}

// Absent attributes count as 0 and are no error, both the native size and an image's position and
// size. An attribute that is present but empty is refused, as the next test shows.
TEST_F(ImagesetTest, MissingNativeResolutionGivesAnEmptyFullImage) {
    load_file("<Imageset Name=\"N\" Imagefile=\"n.png\"><Image Name=\"z\"/></Imageset>");
    Imageset* set = env.imagesets().get_imageset("N");
    EXPECT_EQ(set->get_image("full_image").get_area(), Rect(0, 0, 0, 0));
    EXPECT_EQ(set->get_image("z").get_area(), Rect(0, 0, 0, 0));
}

TEST_F(ImagesetTest, BadFilesFailAtInitialisation) {
    // The first case clashes because full_image exists before the file's own images are added. In
    // the third, an Image comes before any Imageset that could take it. The last shows that an
    // empty Width is not read as a missing one.
    struct Case {
        const char* content;
        const char* message;
    } cases[] = {
        {"<Imageset Name=\"A\"><Image Name=\"full_image\" Width=\"2\"/></Imageset>",
         "full_image Imageset::define_image  image is defined "},
        {"<Imageset Name=\"A\"><Image Name=\"x\"/><Image Name=\"x\"/></Imageset>",
         "x Imageset::define_image  image is defined "},
        {"<Root><Image Name=\"x\"/><Imageset Name=\"A\"/></Root>", "Attempt to access null object."},
        {"<Imageset Name=\"A\"><Image Name=\"x\" XPos=\"abc\"/></Imageset>",
         "failed to convert attribute XPos with value abc to integer."},
        {"<Imageset Name=\"A\" NativeHorzRes=\"wide\"/>",
         "failed to convert attribute NativeHorzRes with value wide to integer."},
        {"<Imageset Name=\"A\"><Image Name=\"x\" Width=\"\"/></Imageset>",
         "failed to convert attribute Width with value  to integer."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        write_file(dir / "a.imageset", c.content);
        // Caught as base_error, so only the message is compared here, not the kind of error.
        try {
            env.imagesets().initialise_resource_group("G");
            ADD_FAILURE() << "no error";
        } catch (const base_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        // A set whose file failed halfway must not stay in the group, so each case begins with
        // none, although they all use the name "A".
        EXPECT_EQ(env.imagesets().number_resource("G"), 0);
    }
    // A file without any Imageset is well-formed XML but yields no resource; this error names the
    // file and the group.
    write_file(dir / "a.imageset", "<Other/>");
    EXPECT_EQ(error_of<resource_error>([&] { env.imagesets().initialise_resource_group("G"); }),
              "a.imageset G create_resource_impl is file failed. ");
}

TEST_F(ImagesetTest, ImageReferences) {
    load_file(buttons_file);
    Imageset_Manager& m = env.imagesets();
    // The address is compared below, so string_to_image() has to return the set's own image and
    // not a copy.
    Image* ok = &m.get_imageset("Buttons")->get_image("OkNormal");
    EXPECT_EQ(m.string_to_image("set:Buttons image:OkNormal"), ok);
    EXPECT_EQ(m.string_to_image("  set:Buttons   image:OkNormal"), ok);
    // An empty reference means no image and gives null; any other text that cannot be resolved
    // throws.
    EXPECT_EQ(m.string_to_image(""), nullptr);
    EXPECT_EQ(error_of<resource_error>([&] { m.string_to_image("set:Nope image:OkNormal"); }),
              "Nope resoucre is not exsit.");
    // The imageset is looked up first, so an unknown image is reported only once its set has been
    // found.
    EXPECT_EQ(error_of<scene_error>([&] { m.string_to_image("set:Buttons image:Nope"); }),
              "Nope image not exisit");
    // Not a reference at all: the names it lacks are looked up empty.
    EXPECT_EQ(error_of<resource_error>([&] { m.string_to_image("Buttons/OkNormal"); }),
              " resoucre is not exsit.");
    EXPECT_EQ(error_of<scene_error>([&] { m.string_to_image("set:Buttons"); }), " image not exisit");
    // Read as sscanf's " set:%127s image:%127s" reads them.
    for (const char* same : {"set:Buttons\timage:OkNormal", "\n\r set: Buttons\v\fimage:\tOkNormal more"}) {
        EXPECT_EQ(m.string_to_image(same), ok) << same;
    }
    // The length of 27 is 20 characters up to "Ok", the null and the six of "Normal". Without it
    // std::string would stop at the null by itself and the case would test nothing.
    EXPECT_EQ(error_of<scene_error>([&] { m.string_to_image(std::string("set:Buttons image:Ok\0Normal", 27)); }),
              "Ok image not exisit")
        << "a name ends at a null";
    // Without white space the first name runs on to the end of the text and swallows the image
    // part.
    EXPECT_EQ(error_of<resource_error>([&] { m.string_to_image("set:Buttonsimage:OkNormal"); }),
              "Buttonsimage:OkNormal resoucre is not exsit.");
    // The words "set:" and "image:" must match in case. A wrong second word leaves only the image
    // name empty; a wrong first word leaves both empty.
    EXPECT_EQ(error_of<scene_error>([&] { m.string_to_image("set:Buttons Image:OkNormal"); }), " image not exisit");
    EXPECT_EQ(error_of<resource_error>([&] { m.string_to_image(" Set:Buttons image:OkNormal"); }),
              " resoucre is not exsit.");
    // The set name takes the 127 A's and stops, and the B left over is neither white space nor the
    // start of "image:". The error shows the cut name, without the B.
    const std::string long_name(127, 'A');
    EXPECT_EQ(error_of<resource_error>([&] { m.string_to_image("set:" + long_name + "Bimage:OkNormal"); }),
              long_name + " resoucre is not exsit.")
        << "a name is at most 127 characters";
    EXPECT_EQ(error_of<resource_error>([&] { m.get_imageset("Nope"); }), "Nope resoucre is not exsit.");
}

TEST_F(ImagesetTest, LoadMakesTheTextureOnceAndUnloadGivesItBack) {
    load_file(buttons_file);
    Imageset* set = env.imagesets().get_imageset("Buttons");
    set->load();
    // Loading a loaded set does nothing, hence the single texture below.
    set->load();
    ASSERT_EQ(env.render.textures.size(), 1u);
    EXPECT_EQ(env.render.textures[0]->file, "buttons.png");
    EXPECT_EQ(env.render.textures[0]->group, "G");
    EXPECT_EQ(set->get_texture(), env.render.textures[0]);
    EXPECT_TRUE(set->is_loaded());

    Render_Texture* texture = set->get_texture();
    set->unload();
    set->unload();
    // unload() does not stop early the way load() does: the second call passes a null texture to
    // the renderer, which therefore has to accept null.
    ASSERT_EQ(env.render.destroyed.size(), 2u);
    EXPECT_EQ(env.render.destroyed[0], texture);
    EXPECT_EQ(env.render.destroyed[1], nullptr);
    EXPECT_EQ(set->get_load_state(), Resource::unloaded);
    EXPECT_TRUE(env.render.textures.empty());
}

TEST_F(ImagesetTest, MissingTextureFileFailsTheLoadAndLeavesItUnloaded) {
    load_file(buttons_file);
    env.render.missing_file = "buttons.png";
    Imageset* set = env.imagesets().get_imageset("Buttons");
    // The error passes through the group load to the caller, and the set must be left unloaded
    // with no texture, not half loaded.
    EXPECT_THROW(env.imagesets().load_resource_group("G"), resource_error);
    EXPECT_EQ(set->get_load_state(), Resource::unloaded);
    EXPECT_EQ(set->get_texture(), nullptr);
}

TEST_F(ImagesetTest, DrawFillsTheQuadFromTheNativeSize) {
    load_file(buttons_file);
    Imageset* set = env.imagesets().get_imageset("Buttons");
    set->load();
    // Icon covers x 64 to 96 and y 0 to 32 of 256 x 128, so u runs from 0.25 to 0.375 and v from 0
    // to 0.25.
    const Image& icon = set->get_image("Icon");

    icon.draw(Point(10, 20));
    ASSERT_EQ(env.render.quads.size(), 1u);
    const Render_Quad& q = env.render.quads[0];
    // The corners go clockwise from the top left. Drawn at (10, 20) without a size, the image
    // keeps its own 32 x 32.
    expect_point(q.vertices[0], 10, 20, 0.25f, 0.0f);
    expect_point(q.vertices[1], 42, 20, 0.375f, 0.0f);
    expect_point(q.vertices[2], 42, 52, 0.375f, 0.25f);
    expect_point(q.vertices[3], 10, 52, 0.25f, 0.25f);
    EXPECT_EQ(q.blend, BLEND_MULTIPLY_ALPHA);
    EXPECT_EQ(q.texture, set->get_texture());
    for (const Render_Vertex& v : q.vertices) EXPECT_EQ(v.color, 0xFFFFFFFFu);

    // Corner colours: the colour rectangle keeps bottom-left before bottom-right.
    const Color_Rect colours(Color(1, 0, 0, 255), Color(2, 0, 0, 255), Color(3, 0, 0, 255), Color(4, 0, 0, 255));
    // The first point and size are the place on the screen, the second pair a part of the image. u
    // runs from 64 + 8 = 72 to 72 + 16 = 88, and v from 4 to 12.
    icon.draw(Point(0, 0), Size(64, 16), Point(8, 4), Size(16, 8), colours, BLEND_ADD_ALPHA);
    const Render_Quad& r = env.render.quads[1];
    EXPECT_EQ(r.blend, BLEND_ADD_ALPHA);
    EXPECT_EQ(r.vertices[0].color, 0xFF010000u);
    EXPECT_EQ(r.vertices[1].color, 0xFF020000u);
    // Corner 2 is the bottom right and takes the fourth colour, corner 3 the bottom left and takes
    // the third. Copying the four in order would swap them.
    EXPECT_EQ(r.vertices[2].color, 0xFF040000u);
    EXPECT_EQ(r.vertices[3].color, 0xFF030000u);
    expect_point(r.vertices[0], 0, 0, 72.0f / 256, 4.0f / 128);
    expect_point(r.vertices[2], 64, 16, 88.0f / 256, 12.0f / 128);

    // Stretched with the whole image; a changed native size changes later draws only.
    set->set_native_size(Size(512, 256));
    icon.draw(Point(1, 2), Size(4, 6));
    const Render_Quad& s = env.render.quads[2];
    // The corner is (1 + 4, 2 + 6). The area in pixels is unchanged but is now divided by 512 x
    // 256.
    expect_point(s.vertices[2], 5, 8, 96.0f / 512, 32.0f / 256);

    // Drawing from an unloaded set still adds a quad, with its colours and a null texture.
    set->unload();
    icon.draw(Point(0, 0), colours);
    EXPECT_EQ(env.render.quads[3].texture, nullptr);
    EXPECT_EQ(env.render.quads[3].vertices[3].color, 0xFF030000u);
}

// An imageset file may leave its native size out (it is then 0 x 0): its
// images still draw, and no NaN or infinite texture coordinate reaches the
// render system. Positions are not touched.
TEST_F(ImagesetTest, DrawingWithoutANativeSizeGivesFiniteTextureCoordinates) {
    // Only the width is given, so the height is 0 and a plain division for v would give 0 / 0 or a
    // value over 0.
    load_file("<Imageset Name=\"N\" Imagefile=\"n.png\" NativeHorzRes=\"64\">"
              "<Image Name=\"z\" XPos=\"16\" YPos=\"8\" Width=\"32\" Height=\"4\"/></Imageset>");
    Imageset* set = env.imagesets().get_imageset("N");
    set->get_image("full_image").draw(Point(3, 4));
    set->get_image("z").draw(Point(3, 4));
    // Here the bad numbers come from the caller, as the size of the part to draw, and must not
    // reach the vertices either.
    set->get_image("z").draw(Point(0, 0), Size(1, 1), Point(0, 0), Size(INFINITY, NAN));
    ASSERT_EQ(env.render.quads.size(), 3u);
    for (const Render_Quad& q : env.render.quads) {
        for (const Render_Vertex& v : q.vertices) {
            EXPECT_TRUE(std::isfinite(v.u) && std::isfinite(v.v)) << v.u << " " << v.v;
        }
    }
    // The width it has still scales u; v, without a height, stays 0.
    expect_point(env.render.quads[1].vertices[0], 3, 4, 0.25f, 0.0f);
    // u ends at (16 + 32) / 64 = 0.75, while the position still uses the real size: 3 + 32 = 35
    // and 4 + 4 = 8.
    expect_point(env.render.quads[1].vertices[2], 35, 8, 0.75f, 0.0f);
    expect_point(env.render.quads[0].vertices[2], 67, 4, 1.0f, 0.0f);
}

// Copies share the texture: it goes back once, when the last holder lets go,
// and a copy that outlives its original still draws with it through its own images.
TEST_F(ImagesetTest, CopiesShareTheTextureUntilTheLastLetsGo) {
    load_file(buttons_file);
    Imageset* original = env.imagesets().get_imageset("Buttons");
    original->load();
    Render_Texture* texture = original->get_texture();
    ASSERT_NE(texture, nullptr);

    // How often the shared texture went back (none and other textures aside).
    auto given_back = [&] { return std::count(env.render.destroyed.begin(), env.render.destroyed.end(), texture); };

    // Held by pointer so that the copy can be ended below, before the set assigned from it.
    auto copy = std::make_unique<Imageset>(*original);
    Imageset assigned("Other", "other.png", "G", Size(8, 8));
    assigned.load();
    // The two sharing sets count for one texture, other.png is the second.
    ASSERT_EQ(env.render.textures.size(), 2u);
    assigned = *copy;  // gives back its own texture, takes a share of the copy's
    ASSERT_EQ(env.render.textures.size(), 1u);
    EXPECT_EQ(given_back(), 0);
    EXPECT_EQ(assigned.get_texture(), texture);
    // In an assignment to itself, letting go of the old texture must not drop the share that is
    // about to be kept.
    const Imageset& same = assigned;
    assigned = same;
    EXPECT_EQ(assigned.get_texture(), texture);

    // The original is destroyed here, so its pointer must not be used from now on. Two shares
    // remain, the copy's and the assigned set's.
    env.imagesets().unload_all_resource();
    env.imagesets().destroy_all_resource();
    EXPECT_EQ(given_back(), 0) << "the copies still hold the texture";
    ASSERT_EQ(env.render.textures.size(), 1u);

    const Image& icon = copy->get_image("Icon");
    // A copied image has to point at its new set. If it kept the original, the draw below would
    // read a set that is gone.
    EXPECT_EQ(icon.get_imageset(), copy.get());
    icon.draw(Point(10, 20));
    ASSERT_EQ(env.render.quads.size(), 1u);
    EXPECT_EQ(env.render.quads[0].texture, texture);
    expect_point(env.render.quads[0].vertices[2], 42, 52, 0.375f, 0.25f);

    // One share is left now, and the texture must still be there for the draw that follows.
    copy.reset();
    EXPECT_EQ(given_back(), 0);
    assigned.get_image("OkNormal").draw(Point(0, 0));
    EXPECT_EQ(env.render.quads[1].texture, texture);
    assigned.unload();
    EXPECT_EQ(given_back(), 1);
    EXPECT_TRUE(env.render.textures.empty());
}
