// Outline fonts: UTF-8, shaping, fallback, the glyph atlas, wrapped labels,
// and the pictures of five scripts from fonts of Debian's packages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "VemoException.h"
#include "VemoFontAtlas.h"
#include "VemoFontManager.h"
#include "VemoFontUtf8.h"
#include "VemoLabel.h"
#include "VemoLayer.h"
#include "VemoOutlineFont.h"
#include "VemoRenderSystem.h"
#include "VemoResourceGroupManager.h"
#include "VemoRoot.h"
#include "VemoScene.h"
#include "support/BackBuffer.h"
#include "support/GoldenImage.h"
#include "support/PlatformHooks.h"
#include "support/ScratchFiles.h"

#if VEMO_PLATFORM_HOOKS
#include "d3d9/D3D9Testing.h"
using vemo_platform::D3D9_SetDeviceLoss;
using vemo_platform::D3D9LossState;
#endif

using namespace vemo;

namespace {

const std::string golden_dir = std::string(VEMO_TEST_SOURCE_DIR) + "/golden";
const std::string font_dir = std::string(VEMO_TEST_FONT_DIR) + "/";
const char* const latin_file = "DejaVuSans.ttf";
const char* const cjk_file = "wqy-zenhei.ttc";
const char* const arabic_file = "ae_AlArabiya.ttf";

// The loop has no step of its own: next() moves i past what it decoded. It must advance by at
// least one byte even on bad input, or the loop would never end.
std::vector<char32_t> decode(const std::string& bytes) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < bytes.size();) out.push_back(font_utf8::next(bytes.data(), bytes.size(), i));
    return out;
}

}  // namespace

TEST(FontUtf8Test, DecodesValidAndReplacesInvalidSequences) {
    // A sequence that starts well but is cut short gives one replacement for all its bytes, so F0
    // 9F 98 gives one. Where the second byte can't follow the lead, only the lead is replaced and
    // decoding goes on at the next byte: in E0 80 AF, 80 may not follow E0, then 80 and AF each
    // stand alone, which makes three.
    const char32_t r = font_utf8::replacement;
    const struct {
        std::string bytes;
        std::vector<char32_t> expected;
    } cases[] = {
        {"Az", {'A', 'z'}},
        {"\xC5\x81\xC3\xB3", {0x141, 0xF3}},                           // two-byte letters
        {"\xE6\x97\xA5\xE2\x82\xAC", {0x65E5, 0x20AC}},                 // three bytes
        {"\xF0\x9F\x98\x80", {0x1F600}},                                // four bytes
        {"\xF4\x8F\xBF\xBF", {0x10FFFF}},                               // the last code point
        {"\x80" "A", {r, 'A'}},                                         // a lone continuation byte
        {"\xC0\xAF", {r, r}},                                           // overlong: C0 never starts one
        {"\xE0\x80\xAF", {r, r, r}},                                    // overlong three bytes
        {"\xED\xA0\x80", {r, r, r}},                                    // a surrogate
        {"\xF4\x90\x80\x80", {r, r, r, r}},                             // past U+10FFFF
        {"\xF5\x80", {r, r}},                                           // F5 starts nothing
        {"\xE6\x97" "A", {r, 'A'}},                                     // cut short, then a letter
        {"\xF0\x9F\x98", {r}},                                          // cut short by the end
        {"\xFF\xFE", {r, r}},
    };
    for (const auto& c : cases) EXPECT_EQ(decode(c.bytes), c.expected) << "bytes of size " << c.bytes.size();
}

TEST(FontUtf8Test, NeverReadsPastTheGivenSize) {
    // The lead byte promises three more, but the size ends the text; the
    // bytes after it are poison that must not be decoded.
    const char text[] = "\xF0\x9F\x98\x80";
    std::size_t i = 0;
    // Both bytes within the size form one cut sequence, so one replacement comes back and i stops
    // at 2, not at 4.
    EXPECT_EQ(font_utf8::next(text, 2, i), font_utf8::replacement);
    EXPECT_EQ(i, 2u);
}

namespace {

// A root with a small window, the test fonts as group "Fonts", and fonts
// made in code, removed from the manager before the root goes.
class OutlineFontTest : public ::testing::Test {
protected:
    // The window size is set before initialise. The golden pictures depend on these dimensions.
    // The group is only declared here, so a font can name it and its file.
    void SetUp() override {
        rs = root.render_system();
        ASSERT_NE(rs, nullptr);
        rs->set_config_options("Width", "240");
        rs->set_config_options("Height", "64");
        root.initialise("fonts");
        groups = Resource_Group_Manager::singleton();
        groups->declare_resource_group("Fonts", font_dir);
    }
    // The order matters: labels in the scene may point at the fonts, so the scene is cleared
    // first. The manager does not own these fonts and must forget them before they are destroyed.
    void TearDown() override {
        scene.clear_scene();
        for (auto& f : fonts) Font_Manager::singleton()->remove_font(*f);
        fonts.clear();
    }

    // Makes a font and registers it under its name, so labels can find it. The fixture keeps
    // ownership, and because each font has its own allocation, the returned reference stays valid
    // when the vector grows.
    Outline_Font& font(const std::string& name, const std::string& file, int size, int outline = 0) {
        fonts.emplace_back(new Outline_Font(name, file, "Fonts", size, outline));
        Font_Manager::singleton()->add_font(*fonts.back(), "Fonts");
        return *fonts.back();
    }
    // Draws one text as a complete frame over a fixed background, so that frames can be compared.
    // The ASSERT leaves only this helper: after a failed begin_scene the calling test goes on,
    // with the failure recorded.
    void draw(Outline_Font& f, const std::string& text, int x = 4, int y = 8, int align = 0,
              const Color_Rect& colours = Color_Rect(Color(250, 250, 240, 255))) {
        ASSERT_TRUE(rs->begin_scene());
        rs->clear(0xFF203040);
        f.draw_text(x, y, text.c_str(), align, colours);
        rs->end_scene();
    }
    // Glyph quads have their edges on whole pixels, some of them on the
    // window's middle row or column, a tie each rasterizer breaks its own way.
    ::testing::AssertionResult matches(const std::string& name) {
        return vemo_test::matches_golden(rs->device(), golden_dir, name, 2, true);
    }
    // Returns the pixels of the last drawn frame. EXPECT is used because ASSERT can't return from
    // a function that has a result; on failure the vector may be empty.
    std::vector<std::uint32_t> frame() {
        vemo_test::Back_Buffer b;
        EXPECT_TRUE(vemo_test::read_back_buffer(rs->device(), &b));
        return b.pixels;
    }

    // Declared first and so destroyed last, after the scene and any fonts still held.
    Root root;
    Render_System* rs = nullptr;
    Resource_Group_Manager* groups = nullptr;
    Scene scene{"fonts"};
    std::vector<std::unique_ptr<Outline_Font>> fonts;
};

}  // namespace

TEST_F(OutlineFontTest, KerningPairsAreCloserThanTheirLettersApart) {
    Outline_Font& f = font("Latin", latin_file, 32);
    for (const char* pair : {"AV", "To", "Ta", "VA"}) {
        const std::string first(1, pair[0]), second(1, pair[1]);
        // Both sides use the same font and size, so the only difference is that the pair is
        // measured as one text. Kerning must make that strictly narrower.
        EXPECT_LT(f.get_text_width(pair), f.get_text_width(first.c_str()) + f.get_text_width(second.c_str()))
            << pair;
    }
    // No pair, no change.
    EXPECT_EQ(f.get_text_width("HH"), 2 * f.get_text_width("H"));
}

TEST_F(OutlineFontTest, LinesFollowTheImageFontsRules) {
    Outline_Font& f = font("Latin", latin_file, 20);
    const int wide = f.get_text_width("Wide line");
    EXPECT_GT(wide, f.get_text_width("short"));
    // The width of a text is that of its widest line, and a line feed at the end adds nothing.
    EXPECT_EQ(f.get_text_width("short\nWide line\n"), wide);
    // Line feeds and carriage returns after a line feed are not measured;
    // a carriage return inside a line takes no room.
    EXPECT_EQ(f.get_text_width("\n\r\nWide line"), wide);
    EXPECT_EQ(f.get_text_width("Wide\r line"), wide);
    EXPECT_EQ(f.get_text_width(""), 0);
    EXPECT_GT(f.get_height(), 20);
    EXPECT_GT(f.get_ascent(), 0);
    EXPECT_LT(f.get_ascent(), f.get_height());
    // A positive line height replaces the font's own. Zero brings the font's own back, which for
    // this size lies between 20 and 30, so the last two checks can tell it from the 30 set here.
    f.set_line_height(30);
    EXPECT_EQ(f.get_height(), 30);
    f.set_line_height(0);
    EXPECT_GT(f.get_height(), 20);
    EXPECT_LT(f.get_height(), 30);
}

TEST_F(OutlineFontTest, InvalidUtf8MeasuresAsTheReplacementCharacter) {
    Outline_Font& f = font("Latin", latin_file, 20);
    // The valid UTF-8 form of U+FFFD gives the width to compare with. C0 AF below must count as
    // two of them, since C0 can't start a sequence and AF then stands alone.
    const int replacement = f.get_text_width("\xEF\xBF\xBD");
    EXPECT_GT(replacement, 0);
    EXPECT_EQ(f.get_text_width("\xFF"), replacement);
    EXPECT_EQ(f.get_text_width("\xE6\x97"), replacement);  // cut short at the end of the text
    EXPECT_EQ(f.get_text_width("a\xC0\xAF" "b"), f.get_text_width("a\xEF\xBF\xBD\xEF\xBF\xBD" "b"));
}

TEST_F(OutlineFontTest, ArabicLettersJoinWhenShaped) {
    Outline_Font& f = font("Arabic", arabic_file, 28);
    // Beh, Yeh, Teh: joined, each takes its narrower connected form.
    const std::string joined = "\xD8\xA8\xD9\x8A\xD8\xAA";
    // Measured one at a time, no letter has a neighbour to join, so each takes its isolated form.
    // The widths would add up exactly if the text were laid out letter by letter without shaping.
    const int apart = f.get_text_width("\xD8\xA8") + f.get_text_width("\xD9\x8A") + f.get_text_width("\xD8\xAA");
    EXPECT_NE(f.get_text_width(joined.c_str()), apart);
}

TEST_F(OutlineFontTest, FallbackFontsDrawWhatTheFontLacks) {
    Outline_Font& alone = font("Alone", latin_file, 20);
    // Two fonts from the same file, differing only in the fallback, so a change in width can come
    // only from there. Latin text must measure the same in both, because a fallback is used just
    // for what the main font lacks.
    Outline_Font& with = font("With", latin_file, 20);
    with.add_fallback(cjk_file, "Fonts");
    const char* han = "\xE6\x97\xA5\xE6\x9C\xAC";  // 日本
    // DejaVu Sans has no Han: without a fallback both are its missing-glyph box.
    EXPECT_EQ(alone.get_text_width(han), 2 * alone.get_text_width("\xE6\x97\xA5"));
    EXPECT_NE(with.get_text_width(han), alone.get_text_width(han));
    EXPECT_EQ(with.get_text_width("Latin"), alone.get_text_width("Latin"));
}

TEST_F(OutlineFontTest, BadSizesAndFilesAreTheEnginesErrors) {
    // Sizes and outline widths are checked by the constructor. File errors come later, from
    // load(), which is why the fonts in the loop below can be constructed without an error.
    EXPECT_THROW(Outline_Font("a", latin_file, "Fonts", 0), scene_error);
    EXPECT_THROW(Outline_Font("a", latin_file, "Fonts", Outline_Font::largest_size + 1), scene_error);
    EXPECT_THROW(Outline_Font("a", latin_file, "Fonts", 20, -1), scene_error);

    const auto dir = vemo_test::scratch_dir();
    const std::string real = vemo_test::read_file(font_dir + latin_file);
    // The first 2000 bytes keep the genuine start of the font, so this file gets further than the
    // noise before it fails.
    vemo_test::write_file(dir / "cut.ttf", real.substr(0, 2000));
    vemo_test::write_file(dir / "noise.ttf", std::string(5000, '\x5A'));
    vemo_test::write_file(dir / "empty.ttf", "");
    groups->declare_resource_group("Bad", dir.string() + "/");
    for (const char* file : {"cut.ttf", "noise.ttf", "empty.ttf", "absent.ttf"}) {
        Outline_Font f("Bad", file, "Bad", 20);
        try {
            f.load();
            ADD_FAILURE() << file << " loaded";
        } catch (const resource_error& e) {
            // The message must contain the file's name, and a failed load must leave the font
            // unloaded.
            EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
        }
        EXPECT_FALSE(f.is_loaded());
    }
}

TEST_F(OutlineFontTest, DefinitionFilesMakeOutlineFontsAndOthersStayIgnored) {
    const auto dir = vemo_test::scratch_dir();
    std::filesystem::create_directories(dir / "ttf");
    // The font lies in a subfolder, so the File attribute in the definition has to work as a path
    // inside the group.
    std::filesystem::copy_file(font_dir + latin_file, dir / "ttf" / "latin.ttf");
    vemo_test::write_file(dir / "ui.font",
                          "<Font Name=\"Ui\" Type=\"Outline\" File=\"ttf/latin.ttf\" Size=\"18\" Outline=\"1\">"
                          "<Fallback File=\"ttf/latin.ttf\"/></Font>");
    vemo_test::write_file(dir / "future.font", "<Font Name=\"Future\" Type=\"Vector\" File=\"x.svg\"/>");
    groups->declare_resource_group("Defs", dir.string() + "/");
    // The unknown type makes no font, which the group reports, as before.
    EXPECT_THROW(groups->initialise_resource_group("Defs"), resource_error);
    std::filesystem::remove(dir / "future.font");
    // The failed attempt is cleared before the next one. Destroying the group keeps its
    // declaration, so it can be initialised again without another declare_resource_group, here and
    // at the end of the test.
    groups->destroy_resource_group("Defs");
    groups->initialise_resource_group("Defs");
    groups->load_resource_group("Defs");
    // The manager hands out fonts by a common type; the cast proves that the definition made an
    // outline font.
    auto* ui = dynamic_cast<Outline_Font*>(Font_Manager::singleton()->get_font("Ui"));
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->get_pixel_size(), 18);
    EXPECT_EQ(ui->get_outline_width(), 1);
    EXPECT_TRUE(ui->is_loaded());
    EXPECT_GT(ui->get_text_width("Ui"), 0);
    groups->destroy_resource_group("Defs");

    // The same definition without its File attribute, which is an error in the XML and not a
    // missing resource.
    vemo_test::write_file(dir / "ui.font", "<Font Name=\"Ui\" Type=\"Outline\" Size=\"18\"/>");
    EXPECT_THROW(groups->initialise_resource_group("Defs"), xml_error);
}

TEST_F(OutlineFontTest, CodeMadeFontsAreNamedByLabels) {
    Outline_Font& f = font("Code", latin_file, 16);
    // Has the name of a font already registered, so the manager refuses it. It is a local variable
    // and must not stay registered after the test.
    Outline_Font twin("Code", latin_file, "Fonts", 16);
    EXPECT_THROW(Font_Manager::singleton()->add_font(twin, "Fonts"), resource_error);
    EXPECT_THROW(Font_Manager::singleton()->add_font(twin, "Undeclared"), resource_error);
    Label* label = scene.create_label("l", Size(0, 0));
    label->set_font("Code");
    EXPECT_EQ(label->get_font(), &f);
}

TEST_F(OutlineFontTest, LabelsWrapAtWordsAndBetweenHanCharacters) {
    Outline_Font& f = font("Wrap", latin_file, 16);
    f.add_fallback(cjk_file, "Fonts");
    Label* label = scene.create_label("l", Size(0, 0));
    label->set_font("Wrap");
    label->set_text("one two three four\nfive");
    EXPECT_EQ(label->get_lines(), (std::vector<std::string>{"one two three four", "five"}));
    EXPECT_EQ(label->get_text_height(), 2 * f.get_height());

    // The limit is the exact width of the first three words: a line that just fits is kept whole,
    // and only "four" moves down. The line feed in the text still starts a line of its own, which
    // makes three.
    label->set_wrap_width(static_cast<float>(f.get_text_width("one two three")));
    EXPECT_EQ(label->get_lines(), (std::vector<std::string>{"one two three", "four", "five"}));
    EXPECT_EQ(label->get_text_height(), 3 * f.get_height());
    for (const std::string& line : label->get_lines())
        EXPECT_LE(f.get_text_width(line.c_str()), label->get_wrap_width());

    // A word wider than the line breaks between its letters.
    label->set_wrap_width(static_cast<float>(f.get_text_width("abc")));
    label->set_text("abcdefg");
    EXPECT_EQ(label->get_lines(), (std::vector<std::string>{"abc", "def", "g"}));

    // Han has no spaces: any two characters may part, never inside one's bytes.
    const std::string han = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xA7\xE3\x81\x99";  // 日本語です
    // Room for two characters, so five split into 2, 2 and 1. Each is three bytes long, and the
    // expected strings show that the cuts fall on multiples of three bytes.
    label->set_wrap_width(static_cast<float>(f.get_text_width("\xE6\x97\xA5\xE6\x9C\xAC")));
    label->set_text(han);
    EXPECT_EQ(label->get_lines(), (std::vector<std::string>{"\xE6\x97\xA5\xE6\x9C\xAC", "\xE8\xAA\x9E\xE3\x81\xA7",
                                                            "\xE3\x81\x99"}));
    label->set_text("");
    // Empty text has no lines at all, not one empty line.
    EXPECT_EQ(label->get_text_height(), 0);
}

TEST_F(OutlineFontTest, TheAtlasStaysWithinItsLimitAndRedrawsWhatItDropped) {
    Outline_Font& f = font("Cjk", cjk_file, 24);
    const std::string line = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";
    draw(f, line);
    const std::vector<std::uint32_t> first = frame();
    Font_Atlas& atlas = f.atlas();
    // Room for two pages at four bytes a pixel, which is the page count checked after each draw.
    atlas.set_limit_bytes(static_cast<std::size_t>(atlas.page_side()) * atlas.page_side() * 4 * 2);
    // Typing thousands of other characters, a few at a time.
    for (char32_t c = 0x4E00; c < 0x4E00 + 1500; c += 10) {
        std::string text;
        for (char32_t k = c; k < c + 10; ++k) {
            // Encodes k by hand as three UTF-8 bytes, which is right for the whole range used
            // here. For 0x4E00 the top four bits give E4, the middle six B8 and the low six 80.
            text += static_cast<char>(0xE0 | (k >> 12));
            text += static_cast<char>(0x80 | ((k >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (k & 0x3F));
        }
        draw(f, text);
        EXPECT_LE(atlas.page_count(), 2u);
    }
    // Confirms that the limit really had an effect; otherwise the comparison below could pass on
    // glyphs that were never dropped.
    EXPECT_GT(atlas.generation(), 0u);
    draw(f, line);
    EXPECT_EQ(frame(), first);
}

TEST_F(OutlineFontTest, GlyphPagesSurviveALostDevice) {
    VEMO_REQUIRES_PLATFORM_HOOKS();
#if VEMO_PLATFORM_HOOKS
    // Compiled only with the hooks, since the device loss functions are declared only then.
    Outline_Font& f = font("Latin", latin_file, 24);
    draw(f, "Survives");
    const std::vector<std::uint32_t> before = frame();
    D3D9_SetDeviceLoss(rs->device(), D3D9LossState::LOST);
    rs->end_scene();
    // While the device is lost no scene may start. Once it reports that it can be reset, the
    // begin_scene inside draw() has to bring it back, and the glyphs must look exactly as before.
    EXPECT_FALSE(rs->begin_scene());
    D3D9_SetDeviceLoss(rs->device(), D3D9LossState::NOT_RESET);
    draw(f, "Survives");
    EXPECT_EQ(frame(), before);
#endif
}

// The pictures: one per script, from the fonts of Debian's packages.
TEST_F(OutlineFontTest, PictureLatinWithKerning) {
    Outline_Font& f = font("Latin", latin_file, 24);
    // Contains kerned pairs such as AV and To, and letters with accents or strokes that take two
    // bytes each.
    draw(f, "AVA To Wa f\xC3\xAE\xC5\x82 \xC5\xBB\xC3\xB3\xC5\x82w");
    EXPECT_TRUE(matches("outline_font_latin"));
}

TEST_F(OutlineFontTest, PictureCyrillic) {
    Outline_Font& f = font("Latin", latin_file, 24);
    draw(f, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80!");  // Привет, мир!
    EXPECT_TRUE(matches("outline_font_cyrillic"));
}

TEST_F(OutlineFontTest, PictureGreekOutlinedAndTinted) {
    Outline_Font& f = font("Latin", latin_file, 24, 2);
    // The outline has its own colour. The four corner colours passed to draw() tint the text, and
    // a uniform tint could not show whether the corners are mixed up.
    f.set_outline_colour(Color(20, 20, 120, 255));
    draw(f, "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1", 120, 8, 2,  // Καλημέρα
         Color_Rect(Color(255, 220, 80, 255), Color(255, 120, 60, 255), Color(255, 255, 255, 255),
                    Color(255, 160, 200, 255)));
    EXPECT_TRUE(matches("outline_font_greek"));
}

TEST_F(OutlineFontTest, PictureCjkFromTheFallback) {
    Outline_Font& f = font("Latin", latin_file, 24);
    f.add_fallback(cjk_file, "Fonts");
    // 日本語と中文 with Latin around it, and U+0378 (unassigned) as the missing box.
    draw(f, "Hi \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xA8\xE4\xB8\xAD\xE6\x96\x87 \xCD\xB8");
    EXPECT_TRUE(matches("outline_font_cjk"));
}

TEST_F(OutlineFontTest, PictureArabicRightToLeft) {
    Outline_Font& f = font("Arabic", arabic_file, 28);
    // مرحبا بالعالم 2024, aligned right: the line reads from the right edge.
    draw(f, "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85 2024",
         236, 8, 1);
    EXPECT_TRUE(matches("outline_font_arabic"));
}

TEST_F(OutlineFontTest, PictureWrappedCentredLabel) {
    rs->set_config_options("Height", "64");
    font("Small", latin_file, 12);
    // The box is 120 wide and placed at 60, so it spans 60 to 180, the middle of the window. The
    // wrap width equals the box width.
    Label* label = scene.create_label("l", Size(120, 60));
    label->set_font("Small");
    label->set_position(Point(60, 2));
    label->set_align(1);
    label->set_wrap_width(120);
    label->set_text("Wrapped lines are centred one by one in the box");
    // A label is drawn as part of the scene, so it has to be attached to a layer, unlike the texts
    // that draw() sends straight to the font.
    scene.get_root_layer()->attach_entity(label);
    ASSERT_TRUE(rs->begin_scene());
    rs->clear(0xFF203040);
    scene.draw();
    rs->end_scene();
    scene.get_root_layer()->detach_entity(label);
    EXPECT_TRUE(matches("outline_font_wrapped_label"));
}
