// The documentation's code is the engine's: the README's minimal game is the
// file examples/hello/main.cpp, and every complete example of the file
// formats loads through the engine as one group, without a warning.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "VemoFigureManager.h"
#include "VemoFigure.h"
#include "VemoFontManager.h"
#include "VemoFont.h"
#include "VemoAnimation.h"
#include "VemoMusic.h"
#include "VemoMusicManager.h"
#include "VemoSoundInstance.h"
#include "VemoSoundManager.h"
#include "VemoResourceGroupManager.h"
#include "VemoRoot.h"
#include "VemoWindowEventUtilities.h"
#include "support/Desktop.h"
#include "stb_image_write.h"
#include "support/LogCapture.h"
#include "support/ScratchFiles.h"

using namespace vemo;

namespace {

const std::filesystem::path source_root = std::filesystem::path(VEMO_TEST_SOURCE_DIR).parent_path();

// The fenced blocks of a Markdown file with the given language, in order.
std::vector<std::string> code_blocks(const std::string& markdown, const std::string& language) {
    std::vector<std::string> blocks;
    const std::string open = "```" + language + "\n";
    for (size_t at = markdown.find(open); at != std::string::npos; at = markdown.find(open, at)) {
        const size_t start = at + open.size();
        const size_t end = markdown.find("```", start);
        if (end == std::string::npos) break;
        blocks.push_back(markdown.substr(start, end - start));
        at = end + 3;
    }
    return blocks;
}

}  // namespace

TEST(Docs, TheReadmesMinimalGameIsTheHelloExample) {
    const std::string readme = vemo_test::read_file(source_root / "README.md");
    const std::string heading = "## A minimal game";
    const size_t section = readme.find(heading);
    ASSERT_NE(section, std::string::npos);
    const std::vector<std::string> blocks = code_blocks(readme.substr(section), "cpp");
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(blocks[0], vemo_test::read_file(source_root / "examples" / "hello" / "main.cpp"));
}

TEST(Docs, TheFileFormatExamplesLoadAsOneGroupWithoutWarnings) {
    const std::string doc = vemo_test::read_file(source_root / "docs" / "file-formats.md");
    const std::vector<std::string> blocks = code_blocks(doc, "xml");
    ASSERT_EQ(blocks.size(), 6u) << "vemo.cfg and one file of each kind";
    const std::filesystem::path dir = vemo_test::scratch_dir();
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
    std::vector<std::uint32_t> pixels(128 * 64, 0xFFFFFFFFu);
    ASSERT_TRUE(stbi_write_png((group / "sprites.png").string().c_str(), 128, 64, 4, pixels.data(), 128 * 4));
    for (const char* audio : {"click.ogg", "theme.ogg"})
        std::filesystem::copy_file(std::filesystem::path(VEMO_TEST_DATA_DIR) / "audio" / "tone440_mono22050.ogg",
                                   group / audio);

    vemo_test::reset_desktop();
    Window_Event_Utilities::render_window_ = nullptr;
    vemo_test::Log_Capture log;
    vemo_test::in_directory(dir, [&] {
        Root root;
        root.restore_config();
        EXPECT_EQ(root.fps(), 62) << "Fps 60: a frame every 16 ms";
        root.initialise("docs");
        Resource_Group_Manager* groups = Resource_Group_Manager::singleton();
        groups->declare_resource_group("level1", "data/level1");
        groups->initialise_resource_group("level1");
        groups->load_resource_group("level1");
        EXPECT_EQ(groups->number_resource("level1"), 5);
        Figure* hero = Figure_Manager::singleton()->get_figure("hero");
        EXPECT_EQ(hero->get_animation("walk")->get_frame_count(), 2);
        EXPECT_EQ(Font_Manager::singleton()->get_font("Score")->get_text_width("1010"), 48);
        root.sound_manager()->sound_instance("click")->play(false, true);
        root.music_manager()->get_music("theme")->play_music(0, false);
        root.destroy();
    });
    Window_Event_Utilities::render_window_ = nullptr;
    EXPECT_TRUE(log.warnings.empty()) << log.text();
}
