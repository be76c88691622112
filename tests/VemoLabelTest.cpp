/*
 * Checks where a text entity places its letter quads and when it draws none or throws. The fixture
 * writes a small image set and font into a scratch directory, initialises them as group G and
 * holds one label in a scene. Tests set font, text, box and alignment, then draw and read the
 * quads recorded by the test renderer.
 */
#include <gtest/gtest.h>

#include "VemoDefaultLayer.h"
#include "VemoException.h"
#include "VemoFont.h"
#include "VemoLabel.h"
#include "VemoScene.h"
#include "support/AssetEnvironment.h"

using namespace vemo;
using vemo_test::write_file;

namespace {

// Letters a and b, 10 and 12 pixels wide, on lines 20 pixels apart.
const char* const letters_imageset =
    "<Imageset Name=\"Letters\" Imagefile=\"l.png\" NativeHorzRes=\"64\" NativeVertRes=\"16\">"
    "<Image Name=\"a\" XPos=\"0\" Width=\"10\" Height=\"16\"/>"
    "<Image Name=\"b\" XPos=\"10\" Width=\"12\" Height=\"16\"/>"
    "</Imageset>";
// Codepoints 97 and 98 are a and b. The step between letters follows the image width, not the
// font's Width of 12: "ab" is 10 + 12 = 22 wide.
const char* const ab_font =
    "<Font Name=\"ab\" Type=\"Pixmap\" Width=\"12\" Height=\"20\">"
    "<Letter Codepoint=\"97\" Value=\"set:Letters image:a\"/>"
    "<Letter Codepoint=\"98\" Value=\"set:Letters image:b\"/>"
    "</Font>";

class LabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = vemo_test::scratch_dir();
        env.declare("G", dir);
        // Both files have to be on disk before the group is initialised.
        write_file(dir / "letters.imageset", letters_imageset);
        write_file(dir / "ab.font", ab_font);
        env.initialise("G");
    }

    // Top-left corners of the letters drawn by one draw.
    std::vector<Point> drawn() {
        // Quads pile up across draws, so old ones go first; the new ones stay in the renderer for
        // later checks.
        env.render.quads.clear();
        label.draw();
        std::vector<Point> out;
        for (const Render_Quad& q : env.render.quads) out.push_back(Point(q.vertices[0].x, q.vertices[0].y));
        return out;
    }

    vemo_test::Asset_Environment env;
    std::filesystem::path dir;
    Scene scene{"s"};
    Label label{"title", &scene};
};

}  // namespace

TEST_F(LabelTest, NewLabel) {
    EXPECT_EQ(label.get_type(), "Label_Entity");
    EXPECT_EQ(label.get_align(), 0u);
    EXPECT_EQ(label.get_text(), "");
    EXPECT_EQ(label.get_font(), nullptr);
    // The setter returns the previous alignment.
    EXPECT_EQ(label.set_align(4), 0u);
    EXPECT_EQ(label.set_align(1), 4u);
}

TEST_F(LabelTest, AlignmentPlacesTheTextInTheBox) {
    label.set_font("ab");
    EXPECT_EQ(label.get_font(), env.fonts().get_font("ab"));
    label.set_text("ab");  // 22 wide
    label.set_size(Size(100, 20));
    label.set_position(Point(10, 5));
    // Horizontally, 1 gives 10 + (100 - 22) / 2 = 49 and 2 gives 10 + 100 - 22 = 88. Vertically, 4
    // adds half the box height and 8 all of it. One flag takes effect: 1 wins over 4 in 5, 4 over
    // 8 in 12, and 16 places like 0.
    struct Case {
        unsigned int align;
        float x, y;  // where the first letter lands
    } cases[] = {
        {0, 10, 5},  {1, 49, 5},  {2, 88, 5}, {4, 10, 15},
        {8, 10, 25}, {5, 49, 5},  {12, 10, 15}, {16, 10, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.align);
        label.set_align(c.align);
        const std::vector<Point> letters = drawn();
        ASSERT_EQ(letters.size(), 2u);
        EXPECT_FLOAT_EQ(letters[0].x, c.x);
        EXPECT_FLOAT_EQ(letters[0].y, c.y);
        EXPECT_FLOAT_EQ(letters[1].x, c.x + 10);
    }
}

TEST_F(LabelTest, LinesAndPositionsThroughTheLayers) {
    label.set_font("ab");
    label.set_text("ab\nb");
    label.set_size(Size(100, 20));
    Default_Layer layer("l", &scene);
    layer.set_position(Point(0.5f, 0.2f));
    layer.attach_entity(&label);
    label.set_position(Point(10.2f, 5.7f));  // absolute (10.7, 5.9) truncates to (10, 5)
    label.set_align(2);
    const std::vector<Point> letters = drawn();
    ASSERT_EQ(letters.size(), 3u);
    // Each line is aligned by its own width, 22 and then 12, against the right edge 10 + 100. The
    // newline yields no quad.
    EXPECT_FLOAT_EQ(letters[0].x, 110 - 22);
    EXPECT_FLOAT_EQ(letters[2].x, 110 - 12);
    EXPECT_FLOAT_EQ(letters[2].y, 25);
    // The label outlives this local layer, so the link is cut while both exist.
    layer.detach_all_entitys();

    label.set_color(Color_Rect(Color(1, 2, 3, 4)));
    // These quads date from the draw before set_color; the new colour shows after the next draw,
    // with the fourth component in the top byte.
    EXPECT_EQ(env.render.quads[0].vertices[0].color, 0xFFFFFFFFu);
    drawn();
    EXPECT_EQ(env.render.quads[0].vertices[0].color, 0x04010203u);
}

TEST_F(LabelTest, FontErrors) {
    label.draw();  // no text, no font: nothing, no error
    label.set_text("a");
    try {
        label.draw();
        ADD_FAILURE();
    } catch (const scene_error& e) {
        EXPECT_STREQ(e.what(), "title Lable font not set.");
        EXPECT_STREQ(e.get_file(), "src/VemoLabel");
    }
    label.set_font("ab");
    // A failed lookup leaves the former font in place.
    EXPECT_THROW(label.set_font("nope"), resource_error);
    EXPECT_EQ(label.get_font(), env.fonts().get_font("ab"));
}

TEST_F(LabelTest, HiddenLabelDrawsNothing) {
    label.set_font("ab");
    label.set_text("ab");
    label.set_visible(false);
    EXPECT_TRUE(drawn().empty());
}
