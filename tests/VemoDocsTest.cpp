// The documentation's code is the engine's: the README's minimal game is the
// file examples/hello/main.cpp, every complete example of the file formats
// loads through the engine as one group, without a warning, the tables of
// the formats name what the readers know, and the limits are the code's.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "VemoFigureManager.h"
#include "VemoFigure.h"
#include "VemoFontManager.h"
#include "VemoFont.h"
#include "VemoAnimation.h"
#include "VemoConfigXmlHandler.h"
#include "VemoDiagnostics.h"
#include "VemoDsoundXmlHandler.h"
#include "VemoException.h"
#include "VemoFigureXmlHandler.h"
#include "VemoFmodMusicXmlHandler.h"
#include "VemoFontXmlHandler.h"
#include "VemoImagesetXmlHandler.h"
#include "VemoMusic.h"
#include "VemoMusicManager.h"
#include "VemoSoundInstance.h"
#include "VemoSoundManager.h"
#include "VemoResourceGroupManager.h"
#include "VemoRoot.h"
#include "VemoWindowEventUtilities.h"
#include "VemoXmlFormat.h"
#include "VemoXmlHandler.h"
#include "VemoXmlParser.h"
#include "XmlParserModules/VemoTinyXMLScanner.h"
#include "support/Desktop.h"
#include "stb_image_write.h"
#include "support/LogCapture.h"
#include "support/ScratchFiles.h"

using namespace vemo;

namespace {

// The repository root, taken as the parent of the test directory; the documents and examples are
// found from here.
const std::filesystem::path source_root = std::filesystem::path(VEMO_TEST_SOURCE_DIR).parent_path();

// The fenced blocks of a Markdown file with the given language, in order.
std::vector<std::string> code_blocks(const std::string& markdown, const std::string& language) {
    std::vector<std::string> blocks;
    // The newline is part of the search, so the language must be the last thing on the fence line
    // and "cpp" does not match a longer tag.
    const std::string open = "```" + language + "\n";
    for (size_t at = markdown.find(open); at != std::string::npos; at = markdown.find(open, at)) {
        const size_t start = at + open.size();
        const size_t end = markdown.find("```", start);
        // A block without a closing fence is dropped.
        if (end == std::string::npos) break;
        blocks.push_back(markdown.substr(start, end - start));
        // Continues behind the closing fence; the loop's own find then looks for the next opening
        // one.
        at = end + 3;
    }
    return blocks;
}

// The text of a Markdown section, from its heading to the next of its level.
std::string section(const std::string& markdown, const std::string& heading) {
    // The leading newline ties the match to the start of a line, so a heading on the very first
    // line of the file is not found. The heading matches as a prefix of its line.
    const size_t at = markdown.find("\n" + heading);
    if (at == std::string::npos) return std::string();
    // Starting at at + 1 skips the newline before the section's own heading. A "### " heading does
    // not end the section, because its third character is not a space.
    const size_t end = markdown.find("\n## ", at + 1);
    return markdown.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
}

// The number in the second column of the table row that begins with label.
int table_number(const std::string& text, const std::string& label) {
    std::smatch m;
    // The label becomes part of the pattern, so it must not contain characters special to regular
    // expressions. For the row "| nesting depth | 50 |" the result would be 50; without such a row
    // it is -1.
    if (!std::regex_search(text, m, std::regex("\n\\| " + label + " \\| ([0-9]+) \\|"))) return -1;
    return std::stoi(m[1]);
}

typedef std::map<std::string, std::set<std::string>> Names;

// The elements and attributes of a section's first table whose columns are
// Element and Attribute: the first `name` of each column; an empty Element
// cell continues the element above.
Names documented_names(const std::string& text) {
    Names names;
    const size_t table = text.find("\n| Element | Attribute |");
    if (table == std::string::npos) return names;
    std::istringstream lines(text.substr(table + 1));
    std::string line, element;
    const std::regex code("`([^`]*)`");
    std::getline(lines, line);  // the heading row
    std::getline(lines, line);  // its rule
    while (std::getline(lines, line) && !line.empty() && line[0] == '|') {
        // The first character of the row is a bar, so the search for the second bar starts at 1.
        // The cells are the text between the first and second bar and between the second and
        // third.
        const size_t second = line.find('|', 1);
        const size_t third = line.find('|', second + 1);
        const std::string element_cell = line.substr(1, second - 1);
        const std::string attribute_cell = line.substr(second + 1, third - second - 1);
        std::smatch m;
        // Without a name in the cell, element keeps its value from an earlier row, which is how a
        // continued element collects its attributes.
        if (std::regex_search(element_cell, m, code)) element = m[1];
        // The lookup creates the entry even if the attribute cell names nothing, so an element
        // without attributes is still listed, with an empty set. known_names does the same, which
        // keeps the two maps comparable.
        std::set<std::string>& attributes = names[element];
        // Takes each backquoted name in the attribute cell, not just the first: a cell with
        // `Width` and `Height` adds both.
        for (std::sregex_iterator it(attribute_cell.begin(), attribute_cell.end(), code), end; it != end; ++it)
            attributes.insert((*it)[1]);
    }
    return names;
}

Names known_names(const Xml_Format& format) {
    Names names;
    // Elements listed more than once under one name are merged into one set, as the table rows
    // are.
    for (const Xml_Format::Element& e : format.elements())
        names[e.name].insert(e.attributes.begin(), e.attributes.end());
    return names;
}

// Adds nothing to Xml_Handler; it serves where a parse needs a reader but the test looks only at
// the error.
class Null_Reader : public Xml_Handler {};

}  // namespace

TEST(Docs, TheReadmesMinimalGameIsTheHelloExample) {
    const std::string readme = vemo_test::read_file(source_root / "README.md");
    const std::string heading = "## A minimal game";
    const size_t section = readme.find(heading);
    ASSERT_NE(section, std::string::npos);
    // Cutting the text at the heading makes blocks[0] the first C++ block after it, whatever code
    // comes earlier in the README. The comparison is exact, down to white space and the final
    // newline.
    const std::vector<std::string> blocks = code_blocks(readme.substr(section), "cpp");
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(blocks[0], vemo_test::read_file(source_root / "examples" / "hello" / "main.cpp"));
}

TEST(Docs, TheFileFormatExamplesLoadAsOneGroupWithoutWarnings) {
    const std::string doc = vemo_test::read_file(source_root / "docs" / "file-formats.md");
    const std::vector<std::string> blocks = code_blocks(doc, "xml");
    ASSERT_EQ(blocks.size(), 6u) << "vemo.cfg and one file of each kind";
    const std::filesystem::path dir = vemo_test::scratch_dir();
    // The file name is one word in an XML comment on the block's first line. It may hold
    // directories, so the loop creates the parent path before it writes the file.
    const std::regex name_comment("^<!-- (\\S+) -->\n");
    std::vector<std::string> names;
    for (const std::string& block : blocks) {
        std::smatch m;
        ASSERT_TRUE(std::regex_search(block, m, name_comment)) << "each example names its file first:\n" << block;
        names.push_back(m[1]);
        const std::filesystem::path path = dir / m[1].str();
        std::filesystem::create_directories(path.parent_path());
        vemo_test::write_file(path, block);
    }
    EXPECT_EQ(names[0], "vemo.cfg");
    // The data files the examples name.
    const std::filesystem::path group = dir / "data" / "level1";
    // A plain opaque white image of 128 by 64 pixels, four bytes each, which makes a row 128 * 4
    // bytes long. The group directory exists by now, because the examples were written first.
    std::vector<std::uint32_t> pixels(128 * 64, 0xFFFFFFFFu);
    ASSERT_TRUE(stbi_write_png((group / "sprites.png").string().c_str(), 128, 64, 4, pixels.data(), 128 * 4));
    for (const char* audio : {"click.ogg", "theme.ogg"})
        std::filesystem::copy_file(std::filesystem::path(VEMO_TEST_DATA_DIR) / "audio" / "tone440_mono22050.ogg",
                                   group / audio);

    vemo_test::reset_desktop();
    // The window pointer is static and outlives a test, so it is cleared before Root starts and
    // again after it is gone.
    Window_Event_Utilities::render_window_ = nullptr;
    // Capturing starts before Root is built, so warnings from reading the configuration count too.
    vemo_test::Log_Capture log;
    // vemo.cfg and "data/level1" are relative paths, so the engine has to run with the scratch
    // directory as its working directory.
    vemo_test::in_directory(dir, [&] {
        Root root;
        root.restore_config();
        // In whole milliseconds 1000 / 60 gives 16, and 1000 / 16 gives 62, so the rate read back
        // differs from the one configured.
        EXPECT_EQ(root.fps(), 62) << "Fps 60: a frame every 16 ms";
        root.initialise("docs");
        Resource_Group_Manager* groups = Resource_Group_Manager::singleton();
        groups->declare_resource_group("level1", "data/level1");
        groups->initialise_resource_group("level1");
        groups->load_resource_group("level1");
        // The six example files less vemo.cfg, which belongs to no group.
        EXPECT_EQ(groups->number_resource("level1"), 5);
        Figure* hero = Figure_Manager::singleton()->get_figure("hero");
        EXPECT_EQ(hero->get_animation("walk")->get_frame_count(), 2);
        EXPECT_EQ(Font_Manager::singleton()->get_font("Score")->get_text_width("1010"), 48);
        // Looking up and playing the sounds takes the examples past definition to real use of the
        // copied audio file.
        root.sound_manager()->sound_instance("click")->play(false, true);
        root.music_manager()->get_music("theme")->play_music(0, false);
        root.destroy();
    });
    Window_Event_Utilities::render_window_ = nullptr;
    // Checked after destroy, so warnings given during shutdown fail the test as well.
    EXPECT_TRUE(log.warnings.empty()) << log.text();
}

TEST(Docs, TheFileFormatTablesNameWhatTheReadersKnow) {
    const std::string doc = vemo_test::read_file(source_root / "docs" / "file-formats.md");
    struct Kind {
        const char* heading;
        // A reference is enough here: type_info objects last until the program ends.
        const std::type_info& reader;
    };
    const Kind kinds[] = {
        {"## vemo.cfg", typeid(Config_Xml_Handler)}, {"## .imageset", typeid(Imageset_Xml_Handler)},
        {"## .figure", typeid(Figure_Xml_Handler)},  {"## .font", typeid(Font_Xml_Handler)},
        {"## .sound", typeid(DSound_Xml_Handler)},   {"## .music", typeid(Fmod_Music_Xml_Handler)},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.heading);
        const Xml_Format* format = Xml_Format::of(k.reader);
        ASSERT_NE(format, nullptr) << "every reader of the engine has its format";
        const std::string text = section(doc, k.heading);
        ASSERT_FALSE(text.empty());
        // Equality works in both directions: an attribute the reader knows but the table omits
        // fails, and so does one that is documented but unknown. Sets ignore row order and
        // repeats.
        EXPECT_EQ(documented_names(text), known_names(*format));
    }
}

TEST(Docs, TheXmlLimitsAndTheWarningBoundsAreTheCodes) {
    const std::string formats =
        section(vemo_test::read_file(source_root / "docs" / "file-formats.md"), "## Limits of every XML file");
    ASSERT_FALSE(formats.empty());
    EXPECT_EQ(table_number(formats, "nesting depth"), xml_file_limits.max_depth);
    EXPECT_EQ(table_number(formats, "attributes on one element"), xml_file_limits.max_attributes);
    EXPECT_EQ(table_number(formats, "nodes in one file"), xml_file_limits.max_nodes);

    // The error text the section gives is the one a file one level too deep gets.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(formats, m, std::regex("`(<file> an error[^`]*)`")));
    // Copied out because m is used again below for the diagnostics page.
    const std::string documented = m[1];
    const std::filesystem::path dir = vemo_test::scratch_dir();
    std::string deep;
    // Counting from 0 up to and including max_depth opens max_depth + 1 elements, one more than
    // allowed. With a limit of 3 the file would nest four deep.
    for (int i = 0; i <= xml_file_limits.max_depth; ++i) deep += "<a>";
    for (int i = 0; i <= xml_file_limits.max_depth; ++i) deep += "</a>";
    vemo_test::write_file(dir / "deep.xml", deep);
    vemo_test::reset_desktop();
    Root root("no-such-config.cfg");
    Resource_Group_Manager::singleton()->declare_resource_group("G", dir.string());
    Null_Reader reader;
    try {
        root.xml_parser()->parse_xml_file(reader, "deep.xml", "G");
        ADD_FAILURE() << "no error";
    } catch (const xml_error& e) {
        EXPECT_EQ(std::string(e.what()), "deep.xml" + documented.substr(std::string("<file>").size()));
    }

    const std::string diagnostics = vemo_test::read_file(source_root / "docs" / "diagnostics.md");
    // The page is kept in a variable because the match results point into the searched string.
    ASSERT_TRUE(std::regex_search(diagnostics, m, std::regex("is shown at most \\*\\*([0-9]+)\\*\\* times")));
    EXPECT_EQ(std::stoi(m[1]), Diagnostics::same_warning_limit);
    ASSERT_TRUE(std::regex_search(diagnostics, m, std::regex("at most \\*\\*([0-9]+)\\*\\* warnings are shown")));
    EXPECT_EQ(std::stoi(m[1]), Diagnostics::file_warning_limit);
}
