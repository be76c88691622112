// The warnings about the engine's silent traps: each names the file and what
// to do, and none changes what the engine does.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "VemoDiagnostics.h"
#include "VemoException.h"
#include "VemoFigureManager.h"
#include "VemoImage.h"
#include "VemoImageset.h"
#include "VemoImagesetManager.h"
#include "VemoRenderSystem.h"
#include "VemoResourceGroupManager.h"
#include "VemoRoot.h"
#include "VemoWindowEventUtilities.h"
#include "VemoXmlFormat.h"
#include "VemoXmlHandler.h"
#include "VemoXmlParser.h"
#include "support/Desktop.h"
#include "stb_image_write.h"
#include "support/LogCapture.h"
#include "support/ScratchFiles.h"

using namespace vemo;
using vemo_test::write_file;

namespace {

// Checks the text and number of warnings that the engine logs for faulty definition files,
// configuration files, group directories and textures. Most tests are tables: each case writes its
// input below the scratch directory, builds a fresh Root, reaches the managers through their
// singletons, then provokes the warning while a Log_Capture is alive. The place where the capture
// is created matters, because only what is logged after it is counted. Beside the warnings, the
// tests check the outcome, such as a resource count, a frame rate or an exception, so that a
// warning which changes behaviour also fails.
bool mentions(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The render window pointer is static and outlives a test, so it is cleared both before and after
// each one; a pointer left by one test would otherwise reach the next.
class Diagnostics_Test : public ::testing::Test {
protected:
    void SetUp() override {
        vemo_test::reset_desktop();
        Window_Event_Utilities::render_window_ = nullptr;
        dir = vemo_test::scratch_dir();
    }
    void TearDown() override { Window_Event_Utilities::render_window_ = nullptr; }

    std::filesystem::path dir;
};

}  // namespace

// Every faulty case must give exactly one warning, so a case may hold only one kind of mistake.
// Two missing attributes that are reported together, as with NativeHorzRes and NativeVertRes,
// count as one.
TEST_F(Diagnostics_Test, DefinitionFilesWarnAboutWhatTheReaderIgnores) {
    struct Case {
        const char* file;
        const char* content;
        std::vector<std::string> expected;  // parts of the one warning; empty: no warning
        // A negative value means that initialising the group must throw resource_error, so there
        // is no count to compare.
        int resources;                      // what the group holds afterwards, as without the log
    };
    const Case cases[] = {
        {"a.imageset", "<Imageset Name=\"A\" Imagefile=\"a.png\" NativeHorzRes=\"64\" NativeVertRes=\"32\"/>", {}, 1},
        {"a.imageset", "<Imageset Name=\"A\" Imagefile=\"a.png\"/>", {"no NativeHorzRes", "NativeVertRes"}, 1},
        {"a.imageset", "<Imageset Name=\"A\" Imagefile=\"a.png\" NativeHorzRes=\"0\" NativeVertRes=\"32\"/>",
         {"native size of zero"}, 1},
        {"a.imageset",
         "<Imageset Name=\"A\" Imagefile=\"a.png\" NativeHorzRes=\"64\" NativeVertRes=\"32\">"
         "<Image Name=\"x\" Xpos=\"3\" Width=\"4\" Height=\"4\"/></Imageset>",
         {"<Image>", "unknown attribute Xpos", "did you mean XPos"}, 1},
        {"a.figure", "<Figure Name=\"F\" Width=\"8\" Height=\"8\"><Plates/></Figure>",
         {"unknown element <Plates>", "Figure, Plate, Animation, KeyFrame"}, 1},
        {"a.figure",
         "<Figure Name=\"F\" Width=\"8\" Height=\"8\"><Animation Name=\"w\" Duration=\"1\">"
         "<Keyframe Value=\"a\" Time=\"0\"/></Animation></Figure>",
         {"<Keyframe>", "did you mean <KeyFrame>"}, 1},
        {"a.sound", "<Sound Name=\"s\" SoundFile=\"s.ogg\"/>", {"unknown attribute SoundFile", "did you mean Soundfile"}, 1},
        {"a.music", "<Music Name=\"m\" Musicfile=\"m.ogg\"/>", {}, 1},
        // Only the exact type makes a font: the group then fails as before.
        {"a.font", "<Font Name=\"F\" Type=\"pixmap\" Width=\"8\" Height=\"8\"/>", {"Type is \"pixmap\"", "Pixmap"}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        // The file's name is used for its directory too, giving for example a.imageset/a.imageset.
        // Cases with the same file name share the directory, and each writes its own content to
        // the file before the group is declared.
        const std::filesystem::path group_dir = dir / c.file;
        std::filesystem::create_directories(group_dir);
        write_file(group_dir / c.file, c.content);
        // Root is built inside the loop so that each case can declare group "G" anew. The
        // singleton is fetched only afterwards, since the pointer belongs to the Root of this
        // pass.
        Root root("no-such-config.cfg");
        Resource_Group_Manager* groups = Resource_Group_Manager::singleton();
        // Created after Root and before the declaration: messages from building Root stay out of
        // the count, while those from declaring and from initialising the group are both in it.
        vemo_test::Log_Capture log;
        groups->declare_resource_group("G", group_dir.string());
        if (c.resources < 0) {
            EXPECT_THROW(groups->initialise_resource_group("G"), resource_error);
        } else {
            groups->initialise_resource_group("G");
            EXPECT_EQ(groups->number_resource("G"), c.resources);
        }
        if (c.expected.empty()) {
            EXPECT_TRUE(log.warnings.empty()) << log.text();
            continue;
        }
        // ASSERT rather than EXPECT, because the next line reads element 0. A failure here leaves
        // the whole test, so later cases do not run.
        ASSERT_EQ(log.warnings.size(), 1u) << log.text();
        const std::string& w = log.warnings[0];
        EXPECT_TRUE(mentions(w, group_dir.string() + "/" + c.file)) << "names the file: " << w;
        for (const std::string& part : c.expected) EXPECT_TRUE(mentions(w, part)) << part << " in " << w;
    }
}

TEST_F(Diagnostics_Test, ConfigurationFileWarnsAboutNamesItDoesNotRead) {
    struct Case {
        const char* content;
        std::vector<std::string> expected;
        // Three outcomes are told apart: 50 is read from the file, 30 is what remains when a Root
        // element is present but its Fps is not recognised, and 0 results when there is no Root
        // element or the value is not a number.
        int fps;  // the frame rate afterwards, as without the log
    };
    const Case cases[] = {
        {"<VemoConfig><Root Fps=\"50\"/><Render Width=\"640\" Height=\"480\"/></VemoConfig>", {}, 50},
        {"<VemoConfig><Root FPS=\"50\"/></VemoConfig>", {"<Root>", "unknown attribute FPS", "did you mean Fps"}, 30},
        {"<VemoConfig><Render FullScreen=\"true\"/></VemoConfig>", {"unknown attribute FullScreen", "full screen cannot"}, 0},
        {"<VemoConfig><Root Fps=\"sixty\"/></VemoConfig>", {"\"sixty\"", "not a number", "not limited"}, 0},
        {"<VemoConfig><Root Fps=\"\"/></VemoConfig>", {"not a number"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        const std::filesystem::path cfg = dir / "vemo.cfg";
        write_file(cfg, c.content);
        Root root(cfg.string());
        // The capture begins just before restore_config, so the warnings counted are those of this
        // one call.
        vemo_test::Log_Capture log;
        root.restore_config();
        EXPECT_EQ(root.fps(), c.fps);
        if (c.expected.empty()) {
            EXPECT_TRUE(log.warnings.empty()) << log.text();
            continue;
        }
        ASSERT_EQ(log.warnings.size(), 1u) << log.text();
        for (const std::string& part : c.expected) EXPECT_TRUE(mentions(log.warnings[0], part)) << log.warnings[0];
    }
    // An element the file may not hold is still the reader's error, word for word, with no warning.
    write_file(dir / "bad.cfg", "<Config/>");
    Root root((dir / "bad.cfg").string());
    vemo_test::Log_Capture log;
    try {
        root.restore_config();
        // Without this line the test would pass if restore_config stopped throwing, since the
        // check in the catch block would simply not run.
        ADD_FAILURE() << "no error";
    } catch (const xml_error& e) {
        EXPECT_STREQ(e.what(), "Config is element is not define in vemo config.");
    }
    EXPECT_TRUE(log.warnings.empty()) << log.text();
}

// Covers a missing directory, an empty one, one whose entries do not count as definition files,
// and one with a real definition file. The warning is expected at declaration, before the group is
// initialised.
TEST_F(Diagnostics_Test, GroupDirectoriesThatHoldNothingAreNamed) {
    std::filesystem::create_directories(dir / "empty");
    // The directory's name ends like a definition file's. A check that looked only at names would
    // take "other" for a filled directory and stay silent.
    std::filesystem::create_directories(dir / "other" / "deep.figure");  // a directory, not a file
    write_file(dir / "other" / "notes.txt", "x");
    std::filesystem::create_directories(dir / "full");
    write_file(dir / "full" / "a.figure", "<Figure Name=\"F\" Width=\"1\" Height=\"1\"/>");
    struct Case {
        std::string directory;
        const char* expected;  // null: no warning
    };
    // The first directory is misspelt on purpose, "levle1" against the group name "level1", so the
    // name in the warning cannot be mistaken for part of the path. The third ends in a slash,
    // which the warning must repeat because the whole string is searched for.
    const Case cases[] = {
        {(dir / "levle1").string(), "does not exist"},
        {(dir / "empty").string(), "holds no definition file"},
        {(dir / "other").string() + "/", "holds no definition file"},
        {(dir / "full").string(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directory);
        Root root("no-such-config.cfg");
        vemo_test::Log_Capture log;
        Resource_Group_Manager::singleton()->declare_resource_group("level1", c.directory);
        if (c.expected == nullptr) {
            EXPECT_TRUE(log.warnings.empty()) << log.text();
            continue;
        }
        ASSERT_EQ(log.warnings.size(), 1u) << log.text();
        EXPECT_TRUE(mentions(log.warnings[0], "\"level1\"")) << log.warnings[0];
        EXPECT_TRUE(mentions(log.warnings[0], c.directory)) << log.warnings[0];
        EXPECT_TRUE(mentions(log.warnings[0], c.expected)) << log.warnings[0];
        // The group is declared as before; it simply has nothing in it.
        Resource_Group_Manager::singleton()->initialise_resource_group("level1");
        // Holds for the missing directory as well: initialising such a group does not throw, it
        // gives zero resources.
        EXPECT_EQ(Resource_Group_Manager::singleton()->number_resource("level1"), 0);
    }
}

TEST_F(Diagnostics_Test, TexturesThatFailOrDoNotMatchTheNativeSizeAreNamedAtTheirFirstDraw) {
    struct Case {
        const char* what;
        int png_width, png_height;  // 0: a file that is no picture
        int native_width, native_height;
        // Parts that the first warning must contain; empty means that the draw logs no warning at
        // all.
        std::vector<std::string> expected;
    };
    // For the 100 x 60 picture the texture is 128 x 64, the next power of two in each direction.
    // Native size 128 x 64 therefore matches and is silent, while native size 100 x 60 draws the
    // warning that names the values to enter.
    const Case cases[] = {
        {"power-of-two picture, native size equal", 128, 64, 128, 64, {}},
        {"odd picture, native size rounded up", 100, 60, 128, 64, {}},
        {"odd picture, native size of the picture", 100, 60, 100, 60,
         {"\"Sheet\"", "100 x 60 pixels", "128 x 64 texture", "NativeHorzRes=\"128\"", "NativeVertRes=\"64\""}},
        {"not a picture", 0, 0, 64, 64, {"\"Sheet\"", "could not be loaded", "CreateTexture failed unsupported"}},
        // Refused for its size, not called damaged: wider than any Direct3D 9 device.
        {"wider than the device", 65537, 1, 64, 64,
         {"\"Sheet\"", "could not be loaded", "65537 x 1 is larger than the device's "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case's index, 0 to 4, names its directory. The subtraction works only because c is a
        // reference into the array; a copy would have an unrelated address.
        const std::filesystem::path group_dir = dir / std::to_string(&c - cases);
        std::filesystem::create_directories(group_dir);
        if (c.png_width > 0) {
            // The cast comes first so that the product is computed as size_t and not as int. Each
            // pixel is one 32-bit value with four equal-sized channels, which matches the 4
            // components and the row length of width * 4 passed below.
            std::vector<std::uint32_t> pixels(static_cast<std::size_t>(c.png_width) * c.png_height, 0xFF808080u);
            stbi_write_png((group_dir / "sheet.png").string().c_str(), c.png_width, c.png_height, 4, pixels.data(),
                           c.png_width * 4);
        } else {
            write_file(group_dir / "sheet.png", "not a picture at all");
        }
        write_file(group_dir / "sheet.imageset",
                   "<Imageset Name=\"Sheet\" Imagefile=\"sheet.png\" NativeHorzRes=\"" + std::to_string(c.native_width) +
                       "\" NativeVertRes=\"" + std::to_string(c.native_height) + "\"/>");
        Root root("no-such-config.cfg");
        root.initialise("textures");
        Resource_Group_Manager* groups = Resource_Group_Manager::singleton();
        groups->declare_resource_group("G", group_dir.string());
        groups->initialise_resource_group("G");
        groups->load_resource_group("G");
        // The imageset file defines no Image element, yet "full_image" can be fetched and drawn,
        // so the case needs nothing but the sheet itself.
        Image& image = Imageset_Manager::singleton()->get_imageset("Sheet")->get_image("full_image");
        // Placed after the group is loaded, so the texture warnings have to come from the draw;
        // one logged during loading would be missed and the case would fail.
        vemo_test::Log_Capture log;
        ASSERT_TRUE(root.render_system()->begin_scene());
        // Splits the cases by what the draw must do: 0 stands for the file that is no picture, and
        // 65537 exceeds the limit of 65536. The 128 and 100 pixel pictures must draw without an
        // exception.
        const bool fails = c.png_width == 0 || c.png_width > 65536;
        if (!fails) {
            image.draw(Point(0, 0));
            // Together with the check for exactly one warning below, this proves that a mismatch
            // is reported once and not at each draw.
            image.draw(Point(0, 0));  // a second draw says nothing new
        } else {
            try {
                image.draw(Point(0, 0));
                ADD_FAILURE() << "no error";
            } catch (const render_error& e) {
                // The renderer's own text, then why, the picture and the imageset.
                const std::string what = e.what();
                // rfind with position 0 can match only at the start, so a result of 0 means
                // "begins with". The word "unsupported" belongs to the file that is no picture;
                // the oversized one must go on differently after "failed ".
                EXPECT_EQ(what.rfind(c.png_width == 0 ? "CreateTexture failed unsupported: " : "CreateTexture failed ", 0),
                          0u)
                    << what;
                EXPECT_NE(what.find("sheet.png\" of imageset \"Sheet\")"), std::string::npos) << what;
            }
        }
        // Reached after a failed draw too, because the exception is caught above, so the scene is
        // closed before Root is destroyed.
        root.render_system()->end_scene();
        if (c.expected.empty()) {
            EXPECT_TRUE(log.warnings.empty()) << log.text();
            continue;
        }
        // At least one, since a failing draw may log more than the first warning. The exact count
        // is demanded further down, for draws that succeed.
        ASSERT_GE(log.warnings.size(), 1u);
        for (const std::string& part : c.expected) EXPECT_TRUE(mentions(log.warnings[0], part)) << log.warnings[0];
        EXPECT_TRUE(mentions(log.warnings[0], group_dir.string() + "/sheet.png")) << log.warnings[0];
        EXPECT_FALSE(mentions(log.warnings[0], "damaged")) << log.warnings[0];
        if (!fails) {
            EXPECT_EQ(log.warnings.size(), 1u) << log.text();
        }
    }
}

TEST_F(Diagnostics_Test, NothingIsSaidWhenTheLogIsOff) {
    // Two mistakes at once, the missing native size and the unknown element <Imag>, which would
    // each be reported with the log on.
    write_file(dir / "a.imageset", "<Imageset Name=\"A\" Imagefile=\"a.png\"><Imag/></Imageset>");
    Root root("no-such-config.cfg");
    vemo_test::Log_Capture log(Log::level_off);
    // Sets off the directory check, group "H" the definition file checks, and the Fps value "many"
    // the number check, so several sources of warnings are tried in one go.
    Resource_Group_Manager::singleton()->declare_resource_group("G", (dir / "missing").string());
    Resource_Group_Manager::singleton()->declare_resource_group("H", dir.string());
    Resource_Group_Manager::singleton()->initialise_resource_group("H");
    root.set_config_options("Fps", "many");
    EXPECT_TRUE(log.warnings.empty()) << log.text();
    EXPECT_TRUE(log.infos.empty());
}

// The warnings know a reader's names from the reader's own format and nowhere
// else: a reader the engine has never heard of is checked like its own, and
// one line more in its names silences the warning.
TEST_F(Diagnostics_Test, AReadersFormatIsTheOnlyListOfItsNames) {
    struct Probe_Reader : Xml_Handler {};
    // The format is tied to the reader by its typeid alone: it is passed neither to the reader nor
    // to parse_xml_file below.
    Xml_Format format(typeid(Probe_Reader), "probe file");
    const std::string probe_element = format.element("Probe");
    // The second argument lists the elements that own the attribute, using the name that element()
    // returned.
    format.attribute("Alpha", {probe_element});
    write_file(dir / "p.probe", "<Probe Alpha=\"1\" Beta=\"2\"><probe/></Probe>");
    Root root("no-such-config.cfg");
    Resource_Group_Manager::singleton()->declare_resource_group("G", dir.string());
    // Each call parses the same file with a new reader and a new capture, and returns a copy of
    // the warnings, so results of successive calls do not add up.
    auto read = [&] {
        vemo_test::Log_Capture log;
        Probe_Reader reader;
        root.xml_parser()->parse_xml_file(reader, "p.probe", "G");
        return log.warnings;
    };
    std::vector<std::string> warnings = read();
    // One for Beta and one for the lower-case <probe>, in the order in which they stand in the
    // file.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_TRUE(mentions(warnings[0], "<Probe> has an unknown attribute Beta, which is ignored; it knows Alpha."))
        << warnings[0];
    EXPECT_TRUE(mentions(warnings[1],
                         "unknown element <probe> is ignored (names are case-sensitive: did you mean "
                         "<Probe>?); a probe file knows Probe."))
        << warnings[1];

    // Names added after a first parse count from the next one, so the same file now gives one
    // warning fewer.
    format.attribute("Beta", {probe_element});
    warnings = read();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(mentions(warnings[0], "<probe>")) << warnings[0];

    // Names differ by case, so "probe" is a second element beside "Probe"; with it the file holds
    // no unknown name.
    format.element("probe");
    EXPECT_TRUE(read().empty());
    // A reader without a format, a game's own, is not checked.
    struct Unchecked_Reader : Xml_Handler {};
    vemo_test::Log_Capture log;
    Unchecked_Reader unchecked;
    root.xml_parser()->parse_xml_file(unchecked, "p.probe", "G");
    EXPECT_TRUE(log.warnings.empty()) << log.text();
}

// A file that repeats a mistake thousands of times writes a few lines, not
// thousands: each warning at most a few times, a few dozen at most, then one
// line that counts the rest.
TEST_F(Diagnostics_Test, OneFileRepeatsAWarningOnlyAFewTimesAndCountsTheRest) {
    // The counts below are worked out for these bounds.
    static_assert(Diagnostics::same_warning_limit == 3 && Diagnostics::file_warning_limit == 20, "");
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    // The upper bound is excluded: numbered("P", 1, 20) gives P1 to P19, which is 19 elements.
    auto numbered = [](const std::string& prefix, int from, int to) {
        std::string out;
        for (int i = from; i < to; ++i) out += "<" + prefix + std::to_string(i) + "/>";
        return out;
    };
    struct Case {
        const char* what;
        std::string body;                // inside the Figure element
        // Without the count line, which is checked separately and always comes last.
        std::vector<std::string> shown;  // a part of each warning shown, in order
        std::string count;               // what the count line says of them; empty: no count line
    };
    const std::string plates = "unknown element <Plates>";
    // The comma ends the attribute's name, so the text matches "Cout" and no longer name that
    // starts with it.
    const std::string count_typo = "unknown attribute Cout,";
    const std::vector<std::string> twenty_new = [&] {
        std::vector<std::string> v;
        for (int i = 0; i < 20; ++i) v.push_back("unknown element <P" + std::to_string(i) + ">");
        return v;
    }();
    // Up to three of the same warning and twenty in all are shown. 5000 equal mistakes thus leave
    // 4997; two mistakes 1000 times each show 6 of 2000 and leave 1994; 5000 different ones leave
    // 4980. In the last case P1 to P19 take 19 places and the first repeat of P1 the twentieth, so
    // 9 repeats and the 5 new Q names remain, 14 together.
    const Case cases[] = {
        {"a few repeats are all shown", repeat("<Plates/>", 3), {plates, plates, plates}, ""},
        {"thousands of one mistake",
         repeat("<Plates/>", 5000),
         {plates, plates, plates},
         "4997 more warnings were not shown (4997 repeat the warnings above)"},
        {"two mistakes stay apart",
         repeat("<Plates/><Animation Name=\"a\" Cout=\"2\"/>", 1000),
         {plates, count_typo, plates, count_typo, plates, count_typo},
         "1994 more warnings were not shown (1994 repeat the warnings above)"},
        {"thousands of different mistakes", numbered("P", 0, 5000), twenty_new,
         "4980 more warnings were not shown (4980 are new)"},
        {"repeats and new ones after the file's twenty",
         numbered("P", 1, 20) + repeat("<P1/>", 10) + numbered("Q", 0, 5),
         [&] {
             // Dropping the first entry, P0, leaves P1 to P19 in order; the repeated P1 is then
             // added as the twentieth.
             std::vector<std::string> v(twenty_new.begin() + 1, twenty_new.end());
             v.push_back("unknown element <P1>");
             return v;
         }(),
         "14 more warnings were not shown (9 repeat the warnings above, 5 are new)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path group_dir = dir / std::to_string(&c - cases);
        std::filesystem::create_directories(group_dir);
        write_file(group_dir / "a.figure", "<Figure Name=\"F\" Width=\"8\" Height=\"8\">" + c.body + "</Figure>");
        // Twice: the bound is the file's, each reading starts afresh.
        for (int reading = 0; reading < 2; ++reading) {
            Root root("no-such-config.cfg");
            Resource_Group_Manager* groups = Resource_Group_Manager::singleton();
            vemo_test::Log_Capture log;
            groups->declare_resource_group("G", group_dir.string());
            groups->initialise_resource_group("G");
            EXPECT_EQ(groups->number_resource("G"), 1) << "the figure is read as without the log";
            const std::vector<std::string>& w = log.warnings;
            // The count line is itself logged as a warning and comes on top of the limit, so a
            // file can give 21 entries.
            ASSERT_EQ(w.size(), c.shown.size() + (c.count.empty() ? 0 : 1)) << log.text();
            for (size_t i = 0; i < c.shown.size(); ++i) EXPECT_TRUE(mentions(w[i], c.shown[i])) << w[i];
            if (c.count.empty()) continue;
            // Compared as a whole rather than in parts, so the path, both numbers and the stated
            // limits must agree exactly.
            EXPECT_EQ(w.back(), group_dir.string() + "/a.figure: " + c.count +
                                    ": a file shows each warning at most 3 times and at most 20 warnings in all.");
        }
    }
}
