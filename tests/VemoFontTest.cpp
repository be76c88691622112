/*
 * Checks fonts whose letters are images of an image set: reading them from a file, measuring text
 * and placing letters. The image set is written before the font is read, because defining a letter
 * looks its image up. Drawing adds quads to a recording list in the environment, and the tests
 * read the letter positions from there. Measuring and drawing share the line widths, which right
 * and centre alignment depend on.
 */
#include <gtest/gtest.h>

#include "VemoException.h"
#include "VemoFont.h"
#include "VemoFontManager.h"
#include "VemoImageFont.h"
#include "VemoImageset.h"
#include "support/AssetEnvironment.h"

using namespace vemo;
using vemo_test::write_file;

namespace {

// Letters a, b, c of widths 10, 12 and 5; a carriage return of width 7.
const char* const letters_imageset =
    "<Imageset Name=\"Letters\" Imagefile=\"l.png\" NativeHorzRes=\"100\" NativeVertRes=\"20\">"
    "<Image Name=\"a\" XPos=\"0\" Width=\"10\" Height=\"16\"/>"
    "<Image Name=\"b\" XPos=\"10\" Width=\"12\" Height=\"16\"/>"
    "<Image Name=\"c\" XPos=\"22\" Width=\"5\" Height=\"16\"/>"
    "<Image Name=\"cr\" XPos=\"27\" Width=\"7\" Height=\"16\"/>"
    "</Imageset>";

// Codepoints 97, 98 and 99 are a, b and c, and 13 is the carriage return. The font's size of 16 by
// 20 differs from the images' sizes, which shows which of the two a result comes from.
const char* const abc_font =
    "<Font Name=\"abc\" Type=\"Pixmap\" Width=\"16\" Height=\"20\">"
    "<Letter Codepoint=\"97\" Value=\"set:Letters image:a\"/>"
    "<Letter Codepoint=\"98\" Value=\"set:Letters image:b\"/>"
    "<Letter Codepoint=\"99\" Value=\"set:Letters image:c\"/>"
    "<Letter Codepoint=\"13\" Value=\"set:Letters image:cr\"/>"
    "</Font>";

class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = vemo_test::scratch_dir();
        env.declare("G", dir);
        write_file(dir / "letters.imageset", letters_imageset);
    }

    // Initialises the group but does not load it; the font can be measured and drawn in that
    // state.
    Font* load_abc() {
        write_file(dir / "abc.font", abc_font);
        env.initialise("G");
        return env.fonts().get_font("abc");
    }

    // Overwrites one file, so contents can be tried in turn. Each failure must leave no font in
    // the group.
    std::string read_error(const std::string& content) {
        write_file(dir / "bad.font", content);
        try {
            env.initialise("G");
        } catch (const base_error& e) {
            EXPECT_EQ(env.fonts().number_resource("G"), 0);
            return e.what();
        }
        return "<no error>";
    }

    // The x of each drawn letter, in drawing order.
    std::vector<float> xs() const {
        std::vector<float> out;
        for (const Render_Quad& q : env.render.quads) out.push_back(q.vertices[0].x);
        return out;
    }
    std::vector<float> ys() const {
        std::vector<float> out;
        for (const Render_Quad& q : env.render.quads) out.push_back(q.vertices[0].y);
        return out;
    }

    vemo_test::Asset_Environment env;
    std::filesystem::path dir;
};

}  // namespace

TEST_F(FontTest, FileDefinesTheFontAndItsLetters) {
    Font* font = load_abc();
    EXPECT_EQ(font->get_name(), "abc");
    EXPECT_EQ(font->get_height(), 20);
    EXPECT_EQ(font->get_metric_1(), 0);
    EXPECT_EQ(font->get_height_less_metric_1(), 20);
    EXPECT_EQ(font->get_height_plus_metric_3(), 20);
    EXPECT_EQ(font->get_char_width('b'), 12);
    EXPECT_EQ(font->get_char_width('z'), 0);  // no letter: no width
    // The cast relies on Type "Pixmap" producing an Image_Font.
    EXPECT_TRUE(static_cast<Image_Font*>(font)->is_letter_defined('a'));
    EXPECT_FALSE(font->is_loaded());
    env.fonts().load_resource_group("G");
    EXPECT_TRUE(font->is_loaded());
}

TEST_F(FontTest, MeasuresTheWidestLine) {
    Font* font = load_abc();
    // The width is that of the widest line: "ab" is 10 + 12 = 22 and "abc" is 27. Empty lines add
    // nothing, and neither do characters without a letter, such as z and the space. A carriage
    // return straight after a newline is skipped, so "a\n\rb" gives 12, but elsewhere it counts as
    // a letter: 10 + 7 + 12 = 29.
    struct Case {
        const char* text;
        int width;
    } cases[] = {
        {"", 0},       {"ab", 22},       {"ab\nabc", 27}, {"abc\nab", 27},
        {"a\n\n\nb", 12}, {"a\n\rb", 12},  {"a\rb", 29},      {"zz a", 10},
    };
    for (const Case& c : cases) EXPECT_EQ(font->get_text_width(c.text), c.width) << c.text;
}

TEST_F(FontTest, DrawsLettersAlongLinesAndAligns) {
    Font* font = load_abc();
    const Color_Rect white(Color(255, 255, 255, 255));

    // Alignment 1 ends the text at x: 100 - 22 = 78, and b follows 10 further on.
    font->draw_text(100, 7, "ab", 1, white);
    EXPECT_EQ(xs(), (std::vector<float>{78, 88}));
    env.render.quads.clear();

    // Alignment 2 centres the text on x: 100 - 22 / 2 = 89.
    font->draw_text(100, 7, "ab", 2, white);
    EXPECT_EQ(xs(), (std::vector<float>{89, 99}));
    env.render.quads.clear();

    // Each line ends at x; a line followed by a wider one takes the wider width.
    font->draw_text(100, 7, "c\nab\nc", 1, white);
    // The first line, c, starts at 100 - 22 = 78 because the line after it is wider. The last line
    // has nothing after it and starts at 100 - 5 = 95.
    EXPECT_EQ(xs(), (std::vector<float>{78, 78, 88, 95}));
    // Lines are one font height of 20 apart.
    EXPECT_EQ(ys(), (std::vector<float>{7, 27, 27, 47}));
    env.render.quads.clear();

    // Fractions of the position are dropped: 10.7 and 20.9 become 10 and 20.
    font->draw_text(Point(10.7f, 20.9f), "abz", 0, white);  // z has no letter
    EXPECT_EQ(xs(), (std::vector<float>{10, 20}));
    EXPECT_EQ(ys(), (std::vector<float>{20, 20}));
    env.render.quads.clear();

    font->draw_text(10, 0, "ab", 7, white);  // unknown alignment is left
    EXPECT_EQ(xs(), (std::vector<float>{10, 20}));
    // Letters are drawn at their own size and the given colours.
    const Render_Quad& q = env.render.quads[1];
    // The second quad is b, and vertices 0 and 2 are opposite corners. The result is the image's
    // 12 by 16, not the font's 16 by 20.
    EXPECT_FLOAT_EQ(q.vertices[2].x - q.vertices[0].x, 12.0f);
    EXPECT_FLOAT_EQ(q.vertices[2].y - q.vertices[0].y, 16.0f);
    EXPECT_EQ(q.blend, BLEND_MULTIPLY_ALPHA);
}

TEST_F(FontTest, BadFilesFailAtInitialisation) {
    // Codepoints are kept as single bytes: 321 is 256 + 65, so it collides with 65. The type name
    // is case-sensitive; "pixmap" creates no font, so a letter finds nothing to join, and without
    // letters the file counts as failed. The height "1.5e" is accepted. Keep that content last,
    // since read_error expects an empty group on each failure.
    struct Case {
        const char* content;
        const char* message;
    } cases[] = {
        {"<Font Name=\"x\" Type=\"Pixmap\"><Letter Codepoint=\"65\" Value=\"set:Letters image:a\"/>"
         "<Letter Codepoint=\"321\" Value=\"set:Letters image:b\"/></Font>",
         "set:Letters image:b letter is defined "},
        {"<Font Name=\"x\" Type=\"pixmap\"><Letter Codepoint=\"65\"/></Font>", "Attempt to access null object."},
        {"<Font Name=\"x\" Type=\"pixmap\"/>", "bad.font G create_resource_impl is file failed. "},
        {"<Font Name=\"x\" Type=\"Pixmap\"><Letter Codepoint=\"65\" Value=\"set:Nope image:a\"/></Font>",
         "Nope resoucre is not exsit."},
        {"<Font Name=\"x\" Type=\"Pixmap\"><Letter Codepoint=\"65\" Value=\"set:Letters image:q\"/></Font>",
         "q image not exisit"},
        {"<Font Name=\"x\" Type=\"Pixmap\"><Letter Codepoint=\"A\"/></Font>",
         "failed to convert attribute Codepoint with value A to integer."},
        {"<Font Name=\"x\" Type=\"Pixmap\" Height=\"1.5e\"/>", "<no error>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        EXPECT_EQ(read_error(c.content), c.message);
    }
}

TEST_F(FontTest, LetterTable) {
    // Called for its image set: the letters defined below refer to "Letters", which must be known
    // by then.
    load_abc();
    Image_Font font("f", 8, 10);
    font.define_letter('x', "set:Letters image:a");
    EXPECT_TRUE(font.is_letter_defined('x'));
    try {
        font.define_letter('x', "set:Letters image:b");
        ADD_FAILURE();
    } catch (const scene_error& e) {
        EXPECT_STREQ(e.what(), "set:Letters image:b letter is defined ");
        EXPECT_STREQ(e.get_file(), "src/VemoImageFont");
    }
    font.define_letter('e', "");  // no image: takes no width, draws nothing
    // Two letters of width 10 around the empty one: 10 + 0 + 10 = 20.
    EXPECT_EQ(font.get_text_width("xex"), 20);
    // Removing x leaves e defined until the whole table is emptied.
    font.undefine_letter('x');
    EXPECT_FALSE(font.is_letter_defined('x'));
    font.undefine_all_letters();
    EXPECT_FALSE(font.is_letter_defined('e'));
}
