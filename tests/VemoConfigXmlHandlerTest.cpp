#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "VemoConfigXmlHandler.h"
#include "VemoDefualtResourceProvider.h"
#include "VemoException.h"
#include "VemoGameFolders.h"
#include "VemoRenderWindow.h"
#include "VemoRoot.h"
#include "VemoWindowEventUtilities.h"
#include "VemoWindowSettings.h"
#include "VemoXmlAttributes.h"
#include "support/Desktop.h"
#include "support/Environment.h"
#include "support/LogCapture.h"
#include "support/ScratchFiles.h"

#include "VemoRenderSystem.h"
#include "support/FakeRenderSystem.h"

using namespace vemo;
namespace fs = std::filesystem;

namespace {

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = vemo_test::scratch_dir();
        // Only the path is set here; the file does not exist until restore() or a save writes it.
        config_ = (dir_ / "game.cfg").string();
        reopen(config_);
    }
    void TearDown() override { close(); }

    void restore(const std::string& content) {
        vemo_test::write_file(config_, content);
        // The root reads the path it was constructed with, so the text has to be on disk before
        // this call.
        root_->restore_config();
    }

    // One Root at a time: the old one goes before the new one is made. Each
    // Root gets a fresh stand-in renderer; its own goes back before it dies.
    void reopen(const std::string& config) {
        close();
        root_ = std::make_unique<Root>(config);
        // Remembered before the swap below, because close() has to give it back to this root.
        own_render_system_ = root_->render_system();
        render_system_ = std::make_unique<vemo_test::Fake_Render_System>();
        root_->set_render_system(render_system_.get());
    }
    void close() {
        // The check lets close() run on an already closed fixture: at the first reopen(), and in
        // TearDown() after a test that closed the root itself.
        if (root_) root_->set_render_system(own_render_system_);
        root_.reset();
    }

    std::string fps_option() { return root_->config_options()["Fps"].value; }

    std::string render_option(const std::string& name) {
        return root_->render_system()->config_options()[name].value;
    }

    fs::path dir_;
    std::string config_;
    std::unique_ptr<Root> root_;
    std::unique_ptr<vemo_test::Fake_Render_System> render_system_;
    Render_System* own_render_system_ = nullptr;
};

}  // namespace

// The names are spelled out because they are the file format: renaming one would stop existing
// files from being read, and comparing constants with themselves would not show it.
TEST(ConfigXmlHandlerNamesTest, PublishesTheFileNames) {
    EXPECT_EQ(Config_Xml_Handler::vemo_config_element_, "VemoConfig");
    EXPECT_EQ(Config_Xml_Handler::vemo_root_element_, "Root");
    EXPECT_EQ(Config_Xml_Handler::vemo_render_element_, "Render");
    EXPECT_EQ(Config_Xml_Handler::vemo_sound_element_, "Sound");
    EXPECT_EQ(Config_Xml_Handler::vemo_music_element_, "Music");
    EXPECT_EQ(Config_Xml_Handler::fps_attribute_, "Fps");
    EXPECT_EQ(Config_Xml_Handler::width_attribute_, "Width");
    EXPECT_EQ(Config_Xml_Handler::height_attribute_, "Height");
    EXPECT_EQ(Config_Xml_Handler::deactivated_attribute_, "Deactivated");
    EXPECT_EQ(Config_Xml_Handler::hidemouse_attribute_, "Hidemouse");
    EXPECT_EQ(Config_Xml_Handler::zbuffer_attribute_, "Zbuffer");
    EXPECT_EQ(Config_Xml_Handler::texturefilter_attribute_, "TextureFilter");
    EXPECT_EQ(Config_Xml_Handler::caption_attribute_, "Caption");
    EXPECT_EQ(Config_Xml_Handler::value_attribute_, "Value");
    EXPECT_EQ(Config_Xml_Handler::enable_attribute_, "Enable");
}

TEST_F(ConfigTest, RootCreatesTheParserAndProvider) {
    EXPECT_NE(dynamic_cast<Default_Resource_Provider*>(root_->resource_provider()), nullptr);
    EXPECT_NE(root_->xml_parser(), nullptr);
}

// The option text and the applied rate are separate: Fps reads 30 from the start, but the root's
// rate stays 0 until a Root element applies it.
TEST_F(ConfigTest, DocumentElementAloneChangesNothing) {
    restore("<VemoConfig/>");
    EXPECT_EQ(fps_option(), "30");
    EXPECT_EQ(root_->fps(), 0);
    EXPECT_EQ(render_option("Zbuffer"), "false");
    EXPECT_EQ(render_option("TextureFilter"), "false");
    EXPECT_FALSE(render_system_->zbuffer());
}

// The option keeps the text as written, while the rate takes its leading number, so 25fps gives 25
// and abc gives 0. 60 comes back as 62, which fits a frame time in whole milliseconds: 1000 / 60
// is 16, and 1000 / 16 is 62. By the same sum 2000 leaves 0 milliseconds and a rate of 0.
TEST_F(ConfigTest, RootElementSetsTheFrameRate) {
    const struct {
        const char* element;
        const char* option;
        int fps;
    } cases[] = {
        {"<Root/>", "30", 30},          {"<Root Fps=\"60\"/>", "60", 62},   {"<Root Fps=\"0\"/>", "0", 0},
        {"<Root Fps=\"-1\"/>", "-1", 0}, {"<Root Fps=\"2000\"/>", "2000", 0}, {"<Root Fps=\"abc\"/>", "abc", 0},
        {"<Root Fps=\"25fps\"/>", "25fps", 25},
    };
    for (const auto& c : cases) {
        // A rate none of the cases expects, so a 0 afterwards was set by the restore and is not
        // left over.
        root_->set_fps(10);
        restore(std::string("<VemoConfig>") + c.element + "</VemoConfig>");
        EXPECT_EQ(fps_option(), c.option) << c.element;
        EXPECT_EQ(root_->fps(), c.fps) << c.element;
    }
}

TEST_F(ConfigTest, ElementsCountWhereverTheyStandAndSoundAndMusicAreIgnored) {
    // There is no VemoConfig element here at all, and the Root element sits two levels deep.
    restore("<Sound Value=\"3\" Enable=\"false\"><Music Anything=\"x\"><Root Fps=\"40\"/></Music></Sound>");
    EXPECT_EQ(fps_option(), "40");
    EXPECT_EQ(root_->fps(), 40);
}

TEST_F(ConfigTest, UnknownElementsThrowAndEarlierOptionsStay) {
    try {
        restore("<Config><Root Fps=\"50\"/></Config>");
        FAIL() << "no error";
    } catch (const xml_error& e) {
        EXPECT_STREQ(e.what(), "Config is element is not define in vemo config.");
        EXPECT_STREQ(e.get_file(), "src/VemoConfigXmlHandler");
    }
    // The unknown element came before Root, so reading stopped before the 50 was seen.
    EXPECT_EQ(fps_option(), "30");

    try {
        // Names are case-sensitive, so root is unknown. Elements take effect in document order and
        // are not rolled back: the 50 read before the error stays.
        restore("<VemoConfig><Root Fps=\"50\"/><root/></VemoConfig>");
        FAIL() << "no error";
    } catch (const xml_error& e) {
        EXPECT_STREQ(e.what(), "root is element is not define in vemo config.");
    }
    EXPECT_EQ(fps_option(), "50");

    // The handler keeps no state: the next restore starts afresh.
    restore("<VemoConfig><Root Fps=\"20\"/></VemoConfig>");
    EXPECT_EQ(root_->fps(), 20);
}

TEST_F(ConfigTest, ReadingErrorsPassThrough) {
    try {
        // Nothing has written the file yet. A missing file is a resource_error, while one that
        // cannot be parsed is an xml_error.
        root_->restore_config();
        FAIL() << "missing file read";
    } catch (const resource_error& e) {
        EXPECT_EQ(std::string(e.what()), config_ + " does not exist");
    }
    for (const char* bad : {"", "<VemoConfig>", "<VemoConfig><Root Fps=\"60\"></VemoConfig>"}) {
        try {
            restore(bad);
            // Does not leave the test as FAIL() would, so the remaining inputs are still tried.
            ADD_FAILURE() << "malformed file read: " << bad;
        } catch (const xml_error& e) {
            EXPECT_EQ(std::string(e.what()), config_ + " an error occurred while parsing the xml document ");
        }
    }
    // The last input holds a complete Root start tag with 60, yet the option is unchanged: a
    // malformed document applies nothing, unlike a well-formed one with an unknown element.
    EXPECT_EQ(fps_option(), "30");
}

TEST_F(ConfigTest, DefaultFileIsVemoCfgInTheWorkingDirectory) {
    // The test makes its own root below, and the fixture's has to be gone by then.
    close();
    vemo_test::write_file(dir_ / "vemo.cfg", "<VemoConfig><Root Fps=\"15\"/></VemoConfig>");
    vemo_test::in_directory(dir_, [] {
        Root root;
        // Resource lookups now point to another folder; the configuration file must still be found
        // in the working directory.
        root.resource_provider()->set_resource_group_directory("", "elsewhere");
        root.restore_config();
        EXPECT_EQ(root.fps(), 15);
    });
}

TEST_F(ConfigTest, SetConfigOptionsRejectsUnknownNames) {
    try {
        root_->set_config_options("Speed", "3");
        FAIL() << "no error";
    } catch (const root_error& e) {
        EXPECT_STREQ(e.what(), "Speed 3: name not exsit");
        EXPECT_STREQ(e.get_file(), "src/VemoRoot");
    }
    // The rejected name has not been added: Fps is still the only option.
    EXPECT_EQ(root_->config_options().size(), 1u);
}

TEST_F(ConfigTest, RenderElementIsSkippedWithoutARenderSystem) {
    Render_System* render_system = root_->render_system();
    root_->set_render_system(nullptr);
    // Root stands after Render, so its rate shows that reading went on past the skipped element.
    restore("<VemoConfig><Render Width=\"1024\"/><Root Fps=\"12\"/></VemoConfig>");
    root_->set_render_system(render_system);
    EXPECT_EQ(root_->fps(), 12);
}

TEST_F(ConfigTest, SaveWritesTheFileLayoutAndRestoreReadsItBack) {
    Render_System* render_system = root_->render_system();
    // With no render system the saved file has no Render line, which leaves the plain layout to
    // compare.
    root_->set_render_system(nullptr);
    root_->set_config_options("Fps", "45");
    root_->save_config();
    root_->set_render_system(render_system);
    EXPECT_EQ(vemo_test::read_file(config_),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "\n"
              "<VemoConfig >\n"
              "    <Root Fps=\"45\" />\n"
              "</VemoConfig>\n");
    // The temporary name next to the target must be gone after a successful save.
    EXPECT_FALSE(fs::exists(config_ + ".tmp"));

    // Values needing escapes survive the round trip.
    const std::string odd = "5 <\"&'> x";
    root_->set_config_options("Fps", odd);
    root_->save_config();
    reopen(config_);
    root_->restore_config();
    EXPECT_EQ(fps_option(), odd);
    EXPECT_EQ(root_->fps(), 5);
}

TEST_F(ConfigTest, FailedSaveThrowsAndLeavesNoTemporaryFile) {
    // The parent folders do not exist, so the file cannot be created.
    reopen((dir_ / "no" / "such" / "dir.cfg").string());
    try {
        root_->save_config();
        FAIL() << "no error";
    } catch (const root_error& e) {
        EXPECT_EQ(std::string(e.what()), (dir_ / "no" / "such" / "dir.cfg").string() +
                                             ": could not write the configuration file");
    }

    // A configuration path that is a directory cannot be replaced.
    fs::create_directories(dir_ / "taken.cfg");
    reopen((dir_ / "taken.cfg").string());
    EXPECT_THROW(root_->save_config(), root_error);
    // The failed save must leave what stood at the target untouched, and no temporary file beside
    // it.
    EXPECT_TRUE(fs::is_directory(dir_ / "taken.cfg"));
    EXPECT_FALSE(fs::exists(dir_ / "taken.cfg.tmp"));
}

TEST_F(ConfigTest, RenderElementSetsAllSevenOptionsWithDefaults) {
    // One attribute is enough to set the other options to the defaults of the element. These
    // differ from a renderer that saw no Render element: Zbuffer and TextureFilter become true
    // here but start as false.
    restore("<VemoConfig><Render Width=\"1024\"/></VemoConfig>");
    const std::pair<const char*, const char*> expected[] = {
        {"Width", "1024"},   {"Height", "600"},       {"Deactivated", "false"},  {"Hidemouse", "false"},
        {"Zbuffer", "true"}, {"TextureFilter", "true"}, {"Caption", "{0,0,0,30"}, {"FullScreen", "false"},
    };
    for (const auto& e : expected) EXPECT_EQ(render_option(e.first), e.second) << e.first;
    EXPECT_TRUE(render_system_->zbuffer());
    EXPECT_TRUE(render_system_->texture_filter());
    EXPECT_FALSE(render_system_->hide_mouse());
    // A right edge of 0 in the caption text comes out as 65535; the nonzero edges in the second
    // file below are taken as they are.
    EXPECT_EQ(render_system_->caption_rect(), Rect(0, 0, 65535, 30));

    // Every attribute given, in any order; nesting does not matter.
    restore("<VemoConfig><Sound><Render Caption=\"{1,2,3,4}\" Hidemouse=\"true\" Deactivated=\"true\" "
            "TextureFilter=\"false\" Zbuffer=\"false\" Height=\"10\" Width=\"20\"/></Sound></VemoConfig>");
    EXPECT_EQ(render_system_->get_rect(), Rect(0, 0, 20, 10));
    EXPECT_TRUE(render_system_->hide_mouse());
    EXPECT_TRUE(render_system_->deactivated_on_focus_change());
    EXPECT_FALSE(render_system_->zbuffer());
    EXPECT_FALSE(render_system_->texture_filter());
    EXPECT_EQ(render_system_->caption_rect(), Rect(1, 2, 3, 4));
}

// No file is restored first, so the renderer's own starting values are written, with Zbuffer and
// TextureFilter false. The whole text is compared, which also fixes the order of the attributes.
TEST_F(ConfigTest, SaveWritesTheRenderElement) {
    root_->set_config_options("Fps", "60");
    root_->render_system()->set_config_options("Width", "1024");
    root_->save_config();
    EXPECT_EQ(vemo_test::read_file(config_),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "\n"
              "<VemoConfig >\n"
              "    <Root Fps=\"60\" />\n"
              "    <Render Width=\"1024\" Height=\"600\" Deactivated=\"false\" Hidemouse=\"false\" "
              "Zbuffer=\"false\" TextureFilter=\"false\" Caption=\"{0,0,0,30}\" />\n"
              "</VemoConfig>\n");
}

TEST_F(ConfigTest, SaveAndRestoreRoundTripTheRenderOptions) {
    restore("<VemoConfig><Root Fps=\"50\"/><Render Width=\"640\" Height=\"480\" Hidemouse=\"true\" "
            "Zbuffer=\"false\" Caption=\"{1,2,300,20}\"/></VemoConfig>");
    root_->save_config();
    const char* names[] = {"Width", "Height", "Deactivated", "Hidemouse", "Zbuffer", "TextureFilter", "Caption"};
    std::map<std::string, std::string> saved;
    // Copied out now, because reopen() destroys the renderer that holds these values.
    for (const char* name : names) saved[name] = render_option(name);
    EXPECT_EQ(saved["Caption"], "{1,2,300,20}");
    // The new renderer starts from its own values, so Width 640 or Hidemouse true can only come
    // from the saved file.
    reopen(config_);
    root_->restore_config();
    EXPECT_EQ(root_->fps(), 50);
    for (const char* name : names) EXPECT_EQ(render_option(name), saved[name]) << name;
    EXPECT_TRUE(render_system_->hide_mouse());
}

namespace {

// The settings as one line, so a failure shows every field.
std::string describe(const Window_Settings& s) {
    // Room for the widest result: where unsigned long has 64 bits, %lX can give 16 digits and the
    // terminator.
    char bar[24];
    std::snprintf(bar, sizeof bar, "%08lX", s.bar_color);
    // The default settings read "popup fixed min 0x0 none bar FF000000 alt-enter"; the table of
    // attribute values below relies on this exact form.
    return std::string(Window_Settings::window_kind_name(s.kind)) + (s.resizable ? " resizable" : " fixed") + " min " +
           std::to_string(s.min_width) + "x" + std::to_string(s.min_height) + " " +
           Window_Settings::scale_mode_name(s.scale_mode) + " bar " + bar +
           (s.alt_enter_toggles_fullscreen ? " alt-enter" : " no-alt-enter");
}

// The file save_config writes after a Render element that gave only window
// attributes (the render options take their defaults), with the window
// attributes `extra` at the end of its Render line.
std::string saved_file(const std::string& extra) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "\n"
           "<VemoConfig >\n"
           "    <Root Fps=\"30\" />\n"
           "    <Render Width=\"800\" Height=\"600\" Deactivated=\"false\" Hidemouse=\"false\" "
           "Zbuffer=\"true\" TextureFilter=\"true\" Caption=\"{0,0,0,30\"" +
           extra +
           " />\n"
           "</VemoConfig>\n";
}

}  // namespace

TEST(ConfigXmlHandlerNamesTest, PublishesTheWindowAttributeNames) {
    EXPECT_EQ(Config_Xml_Handler::window_attribute_, "Window");
    EXPECT_EQ(Config_Xml_Handler::resizable_attribute_, "Resizable");
    EXPECT_EQ(Config_Xml_Handler::min_width_attribute_, "MinWidth");
    EXPECT_EQ(Config_Xml_Handler::min_height_attribute_, "MinHeight");
    EXPECT_EQ(Config_Xml_Handler::scale_attribute_, "Scale");
    EXPECT_EQ(Config_Xml_Handler::bar_color_attribute_, "BarColor");
    EXPECT_EQ(Config_Xml_Handler::alt_enter_attribute_, "AltEnter");
}

TEST_F(ConfigTest, SaveWritesTheWindowSettingsThatDifferAndRestoreReadsThemBack) {
    const struct {
        const char* what;
        // Run twice per case, once on the live settings before the save and once on fresh defaults
        // to build the expected result. A plain function pointer is enough because the lambdas
        // capture nothing.
        void (*change)(Window_Settings&);
        // The text expected at the end of the Render line; settings equal to their default add
        // nothing to it.
        const char* written;
    } cases[] = {
        {"nothing", [](Window_Settings&) {}, ""},
        {"normal window", [](Window_Settings& s) { s.kind = WINDOW_NORMAL; }, " Window=\"normal\""},
        {"resizable", [](Window_Settings& s) { s.resizable = true; }, " Resizable=\"true\""},
        {"minimum width", [](Window_Settings& s) { s.min_width = 320; }, " MinWidth=\"320\""},
        {"largest minimum height", [](Window_Settings& s) { s.min_height = Window_Settings::max_game_size; },
         " MinHeight=\"8192\""},
        {"letterbox", [](Window_Settings& s) { s.scale_mode = SCALE_LETTERBOX; }, " Scale=\"letterbox\""},
        {"integer", [](Window_Settings& s) { s.scale_mode = SCALE_INTEGER; }, " Scale=\"integer\""},
        {"stretch", [](Window_Settings& s) { s.scale_mode = SCALE_STRETCH; }, " Scale=\"stretch\""},
        {"bar colour", [](Window_Settings& s) { s.bar_color = 0xFF0A0B0C; }, " BarColor=\"FF0A0B0C\""},
        // Alpha is ignored: written opaque, as it is read; transparent black is the default.
        {"bar colour without alpha", [](Window_Settings& s) { s.bar_color = 0x00203040; }, " BarColor=\"FF203040\""},
        {"transparent black", [](Window_Settings& s) { s.bar_color = 0; }, ""},
        {"Alt+Enter left to the game", [](Window_Settings& s) { s.alt_enter_toggles_fullscreen = false; },
         " AltEnter=\"false\""},
        {"everything",
         [](Window_Settings& s) {
             s.kind = WINDOW_NORMAL;
             s.resizable = true;
             s.min_width = 1;
             s.min_height = 2;
             s.scale_mode = SCALE_INTEGER;
             s.bar_color = 0xFFFFFFFF;
             s.alt_enter_toggles_fullscreen = false;
         },
         " Window=\"normal\" Resizable=\"true\" MinWidth=\"1\" MinHeight=\"2\" Scale=\"integer\" "
         "BarColor=\"FFFFFFFF\" AltEnter=\"false\""},
    };
    for (const auto& c : cases) {
        // Each starts from a file that asked for everything, so a default really is restored.
        restore(
            "<VemoConfig><Root Fps=\"30\"/><Render Window=\"normal\" Resizable=\"true\" MinWidth=\"9\" "
            "MinHeight=\"9\" Scale=\"stretch\" BarColor=\"FF112233\" AltEnter=\"false\"/></VemoConfig>");
        // Drops everything the file above asked for, so the one change below is all that differs
        // from the defaults.
        root_->window_settings() = Window_Settings();
        c.change(root_->window_settings());
        root_->save_config();
        EXPECT_EQ(vemo_test::read_file(config_), saved_file(c.written)) << c.what;
        reopen(config_);
        root_->restore_config();
        Window_Settings expected;
        c.change(expected);
        // Colours are read back opaque, so 0x00203040 is expected as 0xFF203040.
        expected.bar_color |= 0xFF000000ul;
        EXPECT_EQ(describe(root_->window_settings()), describe(expected)) << c.what;
    }
}

// What a later version or a hand-edited file may hold: each value either is
// read, or gives the default (or the documented clamp) with one warning; the
// game starts either way.
TEST_F(ConfigTest, WindowAttributeValuesAreReadOrWarnedAbout) {
    // Window and Scale names match in any case, but a switch is true only for the exact text true:
    // TRUE and yes leave Resizable off, and 0 turns AltEnter off, each with a warning. Sizes must
    // be whole numbers, so 12px is refused although Fps accepts 25fps. Sizes above 8192 are cut to
    // 8192, even one too long for 64 bits, and negative ones become 0.
    const struct {
        const char* attribute;
        const char* expected;  // describe() of the settings read
        bool warns;
    } cases[] = {
        {"Window=\"NORMAL\"", "normal fixed min 0x0 none bar FF000000 alt-enter", false},
        {"Window=\"tabbed\"", "popup fixed min 0x0 none bar FF000000 alt-enter", true},
        {"Window=\"\"", "popup fixed min 0x0 none bar FF000000 alt-enter", true},
        {"Scale=\"Integer\"", "popup fixed min 0x0 integer bar FF000000 alt-enter", false},
        {"Scale=\"sharp-bilinear\"", "popup fixed min 0x0 none bar FF000000 alt-enter", true},
        {"Resizable=\"true\"", "popup resizable min 0x0 none bar FF000000 alt-enter", false},
        {"Resizable=\"TRUE\"", "popup fixed min 0x0 none bar FF000000 alt-enter", true},
        {"Resizable=\"yes\"", "popup fixed min 0x0 none bar FF000000 alt-enter", true},
        {"AltEnter=\"false\"", "popup fixed min 0x0 none bar FF000000 no-alt-enter", false},
        {"AltEnter=\"0\"", "popup fixed min 0x0 none bar FF000000 no-alt-enter", true},
        {"MinWidth=\"8192\" MinHeight=\"1\"", "popup fixed min 8192x1 none bar FF000000 alt-enter", false},
        {"MinWidth=\"-5\"", "popup fixed min 0x0 none bar FF000000 alt-enter", true},
        {"MinHeight=\"8193\"", "popup fixed min 0x8192 none bar FF000000 alt-enter", true},
        {"MinHeight=\"99999999999999999999\"", "popup fixed min 0x8192 none bar FF000000 alt-enter", true},
        {"MinWidth=\"wide\"", "popup fixed min 0x0 none bar FF000000 alt-enter", true},
        {"MinWidth=\"12px\"", "popup fixed min 0x0 none bar FF000000 alt-enter", true},
        {"MinWidth=\"\"", "popup fixed min 0x0 none bar FF000000 alt-enter", true},
        // BarColor: one to eight hex digits, alpha ignored.
        {"BarColor=\"FF203040\"", "popup fixed min 0x0 none bar FF203040 alt-enter", false},
        {"BarColor=\"203040\"", "popup fixed min 0x0 none bar FF203040 alt-enter", false},
        {"BarColor=\"00203040\"", "popup fixed min 0x0 none bar FF203040 alt-enter", false},
        {"BarColor=\"abcdef\"", "popup fixed min 0x0 none bar FFABCDEF alt-enter", false},
        {"BarColor=\"0\"", "popup fixed min 0x0 none bar FF000000 alt-enter", false},
        {"BarColor=\"\"", "popup fixed min 0x0 none bar FF000000 alt-enter", true},
        {"BarColor=\"-5\"", "popup fixed min 0x0 none bar FF000000 alt-enter", true},
        {"BarColor=\" FF0000\"", "popup fixed min 0x0 none bar FF000000 alt-enter", true},
        {"BarColor=\"+FF\"", "popup fixed min 0x0 none bar FF000000 alt-enter", true},
        {"BarColor=\"0x123456\"", "popup fixed min 0x0 none bar FF000000 alt-enter", true},
        {"BarColor=\"1FF203040\"", "popup fixed min 0x0 none bar FF000000 alt-enter", true},
        {"BarColor=\"blue\"", "popup fixed min 0x0 none bar FF000000 alt-enter", true},
    };
    for (const auto& c : cases) {
        root_->window_settings().scale_mode = SCALE_STRETCH;  // every Render element starts from the defaults
        // A new capture for each case, so the count below holds only this case's warnings.
        vemo_test::Log_Capture log;
        // A bad value must not throw, in contrast to an unknown element.
        ASSERT_NO_THROW(restore(std::string("<VemoConfig><Render Width=\"64\" ") + c.attribute + "/></VemoConfig>"))
            << c.attribute;
        EXPECT_EQ(describe(root_->window_settings()), c.expected) << c.attribute;
        EXPECT_EQ(log.warnings.size(), c.warns ? 1u : 0u) << c.attribute << "\n" << log.text();
        // The good attribute beside the bad one is still read.
        EXPECT_EQ(render_option("Width"), "64") << c.attribute;
    }
}

// A game installed where the player cannot write reads its own vemo.cfg and
// saves the player's choices into the player's config folder; the next start
// reads those.
TEST_F(ConfigTest, SaveIntoTheUsersConfigFolderAndReadItBackNextTime) {
#if defined(_WIN32)
    const char* variable = "APPDATA";
#else
    const char* variable = "XDG_CONFIG_HOME";
#endif
    const char* saved = std::getenv(variable);
    // Copied before the variable is changed, since the pointer from getenv may not stay valid
    // after that.
    const std::string before = saved ? saved : "";
    const fs::path home = vemo_test::scratch_dir("home");
    vemo_test::set_env(variable, home.string().c_str());

    const fs::path installed = dir_ / "installed";
    fs::create_directories(installed);
    const std::string shipped = "<VemoConfig><Root Fps=\"60\"/><Render Width=\"320\" Height=\"240\"/></VemoConfig>";
    vemo_test::write_file(installed / "vemo.cfg", shipped);

    // The game's start: the player's file when there is one, else the shipped one.
    const auto start = [&](const std::string& user_file) {
        // On the first start the player's file does not exist, so the shipped one is opened.
        reopen(fs::exists(user_file) ? user_file : (installed / "vemo.cfg").string());
        root_->restore_config();
        // Has to come after the restore: it redirects later saves to the player's file, and doing
        // it first would make the first start read a file that is not there.
        root_->set_config_file(user_file);
    };
    // The folder comes back with its trailing separator, so the file name can be appended
    // directly.
    const std::string user_file = Game_Folders::user_config_folder("Saving Game") + "vemo.cfg";
    // The file lies exactly one folder below the redirected config home, so two steps up lead back
    // to it.
    EXPECT_EQ(fs::path(user_file).parent_path().parent_path(), home);
    EXPECT_FALSE(fs::exists(user_file));
    start(user_file);
    EXPECT_EQ(root_->fps(), 62);
    root_->set_config_options("Fps", "50");
    root_->window_settings().scale_mode = SCALE_LETTERBOX;
    root_->window_settings().bar_color = 0xFF102030;
    root_->save_config();

    // Saving must not touch the file the game was installed with.
    EXPECT_EQ(vemo_test::read_file(installed / "vemo.cfg"), shipped);
    start(user_file);
    EXPECT_EQ(root_->config_file(), user_file);
    EXPECT_EQ(root_->fps(), 50);
    // The player never changed this. It was read from the shipped file on the first start and
    // saved with the rest, so the player's file stands on its own.
    EXPECT_EQ(render_option("Width"), "320");
    EXPECT_EQ(root_->window_settings().scale_mode, SCALE_LETTERBOX);
    EXPECT_EQ(root_->window_settings().bar_color, 0xFF102030ul);

    // An unset variable is removed again rather than set to an empty one. The checks above use
    // EXPECT, which does not return on failure, so a failed check still reaches this point.
    if (saved) {
        vemo_test::set_env(variable, before.c_str());
    } else {
        vemo_test::unset_env(variable);
    }
}

// The running window's own changes (an options menu calling set_scale_mode)
// are saved; a change made on window_settings() after initialise is for the
// next window and wins over the running one's.
TEST(ConfigWindowTest, SaveTakesWhatWasAskedForLastOnTheWindowOrForTheNextOne) {
    vemo_test::reset_desktop();
    Window_Event_Utilities::render_window_ = nullptr;
    const std::string config = (vemo_test::scratch_dir() / "window.cfg").string();
    {
        Root root(config);
        root.render_system()->set_config_options("Width", "64");
        root.render_system()->set_config_options("Height", "48");
        // Set before initialise, so this is what the window starts with; the window's own change
        // to stretch below is later and is the one saved.
        root.window_settings().scale_mode = SCALE_INTEGER;
        // Neither the window nor a later line changes this, so it must be saved as it stands.
        root.window_settings().min_width = 100;
        Render_Window* window = root.initialise("saving");
        ASSERT_NE(window, nullptr);
        window->set_bar_color(0xFF405060);
        window->set_scale_mode(SCALE_STRETCH);
        window->set_alt_enter_toggles_fullscreen(false);
        root.window_settings().kind = WINDOW_NORMAL;
        root.window_settings().bar_color = 0xFF010203;  // for the next window: wins over the running one's
        // Saved while the window still exists, because its three changes were made on the window
        // and not in window_settings().
        root.save_config();
        root.destroy();
    }
    // Clears the static window pointer before the second root, which only reads the file and opens
    // no window.
    Window_Event_Utilities::render_window_ = nullptr;
    vemo_test::reset_desktop();
    Root next(config);
    next.restore_config();
    const Window_Settings& s = next.window_settings();
    EXPECT_EQ(s.kind, WINDOW_NORMAL);
    // Stretch was asked for last, on the running window, so it replaces the integer mode set
    // before initialise.
    EXPECT_EQ(s.scale_mode, SCALE_STRETCH);
    // Here the order is the other way round: the window got 0xFF405060 first and the settings for
    // the next window changed afterwards, so theirs is kept.
    EXPECT_EQ(s.bar_color, 0xFF010203ul);
    EXPECT_FALSE(s.alt_enter_toggles_fullscreen);
    EXPECT_EQ(s.min_width, 100u);
    EXPECT_EQ(s.min_height, 0u);
    EXPECT_EQ(next.render_system()->config_options()["Width"].value, "64");
}
