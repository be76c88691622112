#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "VemoConfigXmlHandler.h"
#include "VemoDefualtResourceProvider.h"
#include "VemoException.h"
#include "VemoRoot.h"
#include "VemoXmlAttributes.h"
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
        config_ = (dir_ / "game.cfg").string();
        reopen(config_);
    }
    void TearDown() override { close(); }

    void restore(const std::string& content) {
        vemo_test::write_file(config_, content);
        root_->restore_config();
    }

    // One Root at a time: the old one goes before the new one is made. Each
    // Root gets a fresh stand-in renderer; its own goes back before it dies.
    void reopen(const std::string& config) {
        close();
        root_ = std::make_unique<Root>(config);
        own_render_system_ = root_->render_system();
        render_system_ = std::make_unique<vemo_test::Fake_Render_System>();
        root_->set_render_system(render_system_.get());
    }
    void close() {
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

TEST_F(ConfigTest, DocumentElementAloneChangesNothing) {
    restore("<VemoConfig/>");
    EXPECT_EQ(fps_option(), "30");
    EXPECT_EQ(root_->fps(), 0);
    EXPECT_EQ(render_option("Zbuffer"), "false");
    EXPECT_EQ(render_option("TextureFilter"), "false");
    EXPECT_FALSE(render_system_->zbuffer());
}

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
        root_->set_fps(10);
        restore(std::string("<VemoConfig>") + c.element + "</VemoConfig>");
        EXPECT_EQ(fps_option(), c.option) << c.element;
        EXPECT_EQ(root_->fps(), c.fps) << c.element;
    }
}

TEST_F(ConfigTest, ElementsCountWhereverTheyStandAndSoundAndMusicAreIgnored) {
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
    EXPECT_EQ(fps_option(), "30");

    try {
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
        root_->restore_config();
        FAIL() << "missing file read";
    } catch (const resource_error& e) {
        EXPECT_EQ(std::string(e.what()), config_ + " does not exist");
    }
    for (const char* bad : {"", "<VemoConfig>", "<VemoConfig><Root Fps=\"60\"></VemoConfig>"}) {
        try {
            restore(bad);
            ADD_FAILURE() << "malformed file read: " << bad;
        } catch (const xml_error& e) {
            EXPECT_EQ(std::string(e.what()), config_ + " an error occurred while parsing the xml document ");
        }
    }
    EXPECT_EQ(fps_option(), "30");
}

TEST_F(ConfigTest, DefaultFileIsVemoCfgInTheWorkingDirectory) {
    close();
    vemo_test::write_file(dir_ / "vemo.cfg", "<VemoConfig><Root Fps=\"15\"/></VemoConfig>");
    vemo_test::in_directory(dir_, [] {
        Root root;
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
    EXPECT_EQ(root_->config_options().size(), 1u);
}

TEST_F(ConfigTest, RenderElementIsSkippedWithoutARenderSystem) {
    Render_System* render_system = root_->render_system();
    root_->set_render_system(nullptr);
    restore("<VemoConfig><Render Width=\"1024\"/><Root Fps=\"12\"/></VemoConfig>");
    root_->set_render_system(render_system);
    EXPECT_EQ(root_->fps(), 12);
}

TEST_F(ConfigTest, SaveWritesTheFileLayoutAndRestoreReadsItBack) {
    Render_System* render_system = root_->render_system();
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
    EXPECT_TRUE(fs::is_directory(dir_ / "taken.cfg"));
    EXPECT_FALSE(fs::exists(dir_ / "taken.cfg.tmp"));
}

TEST_F(ConfigTest, RenderElementSetsAllSevenOptionsWithDefaults) {
    restore("<VemoConfig><Render Width=\"1024\"/></VemoConfig>");
    const std::pair<const char*, const char*> expected[] = {
        {"Width", "1024"},   {"Height", "600"},       {"Deactivated", "false"},  {"Hidemouse", "false"},
        {"Zbuffer", "true"}, {"TextureFilter", "true"}, {"Caption", "{0,0,0,30"}, {"FullScreen", "false"},
    };
    for (const auto& e : expected) EXPECT_EQ(render_option(e.first), e.second) << e.first;
    EXPECT_TRUE(render_system_->zbuffer());
    EXPECT_TRUE(render_system_->texture_filter());
    EXPECT_FALSE(render_system_->hide_mouse());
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
    for (const char* name : names) saved[name] = render_option(name);
    EXPECT_EQ(saved["Caption"], "{1,2,300,20}");
    reopen(config_);
    root_->restore_config();
    EXPECT_EQ(root_->fps(), 50);
    for (const char* name : names) EXPECT_EQ(render_option(name), saved[name]) << name;
    EXPECT_TRUE(render_system_->hide_mouse());
}
