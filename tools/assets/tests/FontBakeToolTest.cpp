// vemo-fontbake: the character sets, and the tool end to end: the font it
// writes loads in the engine without a warning and measures and draws text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <Vemo.h>

#include "Charset.h"
#include "ToolRun.h"
#include "d3d9/D3D9.h"

namespace fs = std::filesystem;
using namespace assets;

namespace {

// Empties the folder first, so files found there afterwards come from this run.
fs::path fresh_dir(const std::string& name) {
    const fs::path dir = fs::path(ASSET_TEST_OUTPUT_DIR) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

}  // namespace

TEST(FontBakeCharset, SetsAndRanges) {
    struct Case {
        const char* spec;
        size_t count;
        int first, last;
    };
    // latin1 has 191 codes: 95 from 32 to 126 and 96 from 160 to 255, without the control codes
    // between. A range given in numbers is taken as it stands, so 0-255 does include control
    // codes. The list 65,48-49,65 comes back sorted and without the repeat.
    const Case cases[] = {{"ascii", 95, 32, 126},      {"latin1", 191, 32, 255}, {"48-57", 10, 48, 57},
                          {"65,48-49,65", 3, 48, 65}, {"0-255", 256, 0, 255}};
    for (const Case& c : cases) {
        const std::vector<int> set = parse_charset(c.spec);
        EXPECT_EQ(set.size(), c.count) << c.spec;
        // The sets are in ascending order, so the first and last entries are the lowest and
        // highest codes.
        EXPECT_EQ(set.front(), c.first) << c.spec;
        EXPECT_EQ(set.back(), c.last) << c.spec;
    }
    // Among the refused are a range without an end, one that runs backwards, an empty item between
    // commas, and a code past 255.
    for (const char* bad : {"", "unicode", "32-", "300", "90-80", "1,,2", "-5"})
        EXPECT_THROW(parse_charset(bad), std::runtime_error) << bad;
}

TEST(FontBakeCharset, TextIsReadAsUtf8UpToLatin1) {
    EXPECT_EQ(charset_of_text("baab"), (std::vector<int>{'a', 'b'}));
    // C3 A9 is one character in two bytes: 3 x 64 from the first plus 41 from the second is 233,
    // which is 0xE9.
    EXPECT_EQ(charset_of_text("caf\xC3\xA9"), (std::vector<int>{'a', 'c', 'f', 0xE9}));
    EXPECT_EQ(charset_of_text("a\nb"), (std::vector<int>{'a', 'b'})) << "control characters are no letters";
    EXPECT_THROW(charset_of_text("\xE2\x82\xAC"), std::runtime_error) << "the euro sign is past 255";
    EXPECT_THROW(charset_of_text("\xC3"), std::runtime_error) << "cut off";
    // The byte FF occurs nowhere in UTF-8.
    EXPECT_THROW(charset_of_text("\xFF"), std::runtime_error);
}

TEST(FontBakeTool, TheFontLoadsWithoutWarningsAndDrawsItsText) {
    const fs::path out = fresh_dir("fontbake_out");
    // The quotes keep the text, which contains a blank, together as one argument.
    const assets_test::Tool_Run run = assets_test::run_tool(
        VEMO_FONTBAKE_TOOL, "--name Score --size 20 --text 'Score: 0123456789' " +
                                assets_test::quoted(ASSET_TEST_FONT) + " " + assets_test::quoted(out.string()));
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* file : {"Score.png", "Score.imageset", "Score.font"}) EXPECT_TRUE(fs::exists(out / file)) << file;

    std::vector<std::string> warnings;
    // In place before the root is made and until after it is destroyed, so warnings at startup and
    // shutdown count too.
    vemo::Log::set_sink([&](vemo::Log::Level l, const std::string& m) {
        if (l == vemo::Log::level_warn) warnings.push_back(m);
    });
    {
        vemo::Root root("no-such.cfg");
        root.initialise("fontbake");
        auto* groups = vemo::Resource_Group_Manager::singleton();
        groups->declare_resource_group("G", out.string());
        groups->initialise_resource_group("G");
        groups->load_resource_group("G");
        // The text has 17 different characters, and full_image makes 18. The imageset takes its
        // name from --name with _letters added.
        EXPECT_EQ(vemo::Imageset_Manager::singleton()->get_imageset("Score_letters")->get_image_count(),
                  18u) << "full_image, the blank, S c o r e, the colon and 0-9";
        vemo::Font* font = vemo::Font_Manager::singleton()->get_font("Score");
        EXPECT_GE(font->get_height(), 20);
        const int one = font->get_text_width("0");
        EXPECT_GT(one, 5);
        // Widths simply add up, with no extra space or kerning between two equal digits.
        EXPECT_EQ(font->get_text_width("00"), 2 * one);
        EXPECT_GT(font->get_text_width("Score: 10"), font->get_text_width("Score:"));

        // White letters drawn on black: lit pixels within the text's box only.
        ASSERT_TRUE(root.render_system()->begin_scene());
        root.render_system()->clear(0);
        font->draw_text(50, 60, "Score: 42", 0, vemo::Color_Rect(vemo::Color(255, 255, 255, 255)));
        root.render_system()->end_scene();
        vemo_platform::D3D9Frame frame;
        ASSERT_TRUE(vemo_platform::D3D9_GetBackBuffer(root.render_system()->device(), &frame));
        // The box comes from the font's own measurements of the same text, so this tests measuring
        // and drawing against each other.
        const int right = 50 + font->get_text_width("Score: 42"), bottom = 60 + font->get_height();
        int inside = 0, outside = 0;
        for (unsigned y = 0; y < frame.height; ++y)
            for (unsigned x = 0; x < frame.width; ++x) {
                // Alpha is masked off. The text is white on black, so its pixels are greys and one
                // comparison with mid grey is enough; faint pixels at the edges of letters do not
                // count as lit.
                const bool lit = (frame.pixels[static_cast<size_t>(y) * frame.pitch + x] & 0xFFFFFF) > 0x808080;
                const bool in_box = int(x) >= 50 && int(x) < right && int(y) >= 60 && int(y) < bottom;
                (in_box ? inside : outside) += lit ? 1 : 0;
            }
        // The lower limit shows that text was drawn at all, as a black frame would pass the check
        // for lit pixels outside.
        EXPECT_GT(inside, 50);
        EXPECT_EQ(outside, 0);
    }
    // Removed while warnings still exists, as the sink refers to it.
    vemo::Log::set_sink(nullptr);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

TEST(FontBakeTool, BadInputGetsAClearMessage) {
    const fs::path out = fresh_dir("fontbake_bad");
    std::ofstream(out / "fake.ttf") << "not a font";
    // Creates a file of no bytes, which must give the same message as one with the wrong content.
    std::ofstream(out / "empty.ttf");
    // A real font and an existing folder, so in the cases that use both only the option can be at
    // fault.
    const std::string font = assets_test::quoted(ASSET_TEST_FONT), dir = assets_test::quoted(out.string());
    struct Case {
        std::string arguments;
        int status;
        const char* message;
    };
    // An option that is wrong in itself ends with 2, such as a width of 300, which lies between
    // 256 and 512. A width of 16 is a valid power of two, and only the letters of size 60 prove
    // too wide for it, so that ends with 1, like an unreadable font or a character past 255.
    const Case cases[] = {
        {assets_test::quoted((out / "fake.ttf").string()) + " " + dir, 1, "not a TrueType or OpenType font"},
        {assets_test::quoted((out / "empty.ttf").string()) + " " + dir, 1, "not a TrueType or OpenType font"},
        {"/no/such/font.ttf " + dir, 1, "cannot read the font"},
        {"--text '\xE2\x82\xAC' " + font + " " + dir, 1, "past 255"},
        {"--chars 32-300 " + font + " " + dir, 1, "past 255"},
        {"--size 0 " + font + " " + dir, 2, "--size"},
        {"--atlas-width 300 " + font + " " + dir, 2, "power of two"},
        {"--atlas-width 16 --size 60 " + font + " " + dir, 1, "wider than the atlas"},
        {"--name 'two words' " + font + " " + dir, 2, "blanks"},
        {font, 2, "usage:"},
    };
    for (const Case& c : cases) {
        const assets_test::Tool_Run run = assets_test::run_tool(VEMO_FONTBAKE_TOOL, c.arguments);
        // The output is added to the failure, so a wrong status can be understood without running
        // the tool by hand.
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << "\n" << run.output;
    }
}
