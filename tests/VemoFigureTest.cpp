/*
 * Checks how .figure files become Figure objects and how a Figure keeps its plates and animations.
 * The fixture writes a file into a scratch directory declared as group "G"; initialising the group
 * reads the file and defines the figures, and loading is a separate, later step. Errors in a file
 * must therefore appear at initialisation and leave the group empty. The last test builds a Figure
 * directly, without files or a group.
 */
#include <gtest/gtest.h>

#include "VemoAnimation.h"
#include "VemoException.h"
#include "VemoFigure.h"
#include "VemoFigureManager.h"
#include "VemoResourceProvider.h"
#include "VemoRoot.h"
#include "support/ScratchFiles.h"

using namespace vemo;
using vemo_test::write_file;

namespace {

// The key frames stand in reverse order of time, so reading them back shows whether they are
// sorted. The "idle" animation has no key frames at all.
const char* const hero_file =
    "<Figure Name=\"hero\" Width=\"64\" Height=\"48\">\n"
    "  <Plate Name=\"stand\" Value=\"set:Hero image:Stand\"/>\n"
    "  <Plate Name=\"walk1\" Value=\"set:Hero image:Walk1\"/>\n"
    "  <Animation Name=\"walk\" Duration=\"1\" Count=\"4\">\n"
    "    <KeyFrame Time=\"0.5\" Value=\"walk2\"/>\n"
    "    <KeyFrame Time=\"0\" Value=\"walk1\"/>\n"
    "  </Animation>\n"
    "  <Animation Name=\"idle\" Duration=\"2.5\"/>\n"
    "</Figure>\n";

class FigureTest : public ::testing::Test {
protected:
    // The root member is constructed before SetUp runs, so the provider and the Figure_Manager
    // singleton exist here. The directory is passed with a trailing slash.
    void SetUp() override {
        dir = vemo_test::scratch_dir();
        root.resource_provider()->set_resource_group_directory("G", dir.string() + "/");
        figures().declare_resource_group("G");
    }

    Figure_Manager& figures() { return *Figure_Manager::singleton(); }

    // Writes the same file name on each call, so one test can try many contents in turn. After a
    // failure the group must hold no resource and can be initialised again without a new
    // declaration.
    std::string read_error(const std::string& content) {
        write_file(dir / "a.figure", content);
        try {
            figures().initialise_resource_group("G");
        } catch (const base_error& e) {
            EXPECT_EQ(figures().number_resource("G"), 0);
            // The message is copied into the returned string before the exception object goes
            // away.
            return e.what();
        }
        return "<no error>";
    }

    Root root;
    std::filesystem::path dir;
};

// Returns the message of the scene_error that f throws and checks that it names the Figure source.
// Other exception types pass through and fail the test.
template <class F>
std::string scene_error_of(F f) {
    try {
        f();
    } catch (const scene_error& e) {
        EXPECT_STREQ(e.get_file(), "src/VemoFigure");
        return e.what();
    }
    return "<no error>";
}

}  // namespace

TEST_F(FigureTest, FileDefinesPlatesAndAnimations) {
    write_file(dir / "hero.figure", hero_file);
    figures().initialise_resource_group("G");
    Figure* hero = figures().get_figure("hero");
    EXPECT_FLOAT_EQ(hero->get_figure_size().width, 64.0f);
    EXPECT_FLOAT_EQ(hero->get_figure_size().height, 48.0f);
    EXPECT_EQ(hero->get_plate_count(), 2);
    // A plate value comes back as the text from the file; the image set it names does not exist in
    // this test.
    EXPECT_EQ(hero->get_plate("stand"), "set:Hero image:Stand");
    ASSERT_EQ(hero->get_animation_count(), 2);
    Animation* walk = hero->get_animation("walk");
    EXPECT_FLOAT_EQ(walk->get_duration(), 1.0f);
    ASSERT_EQ(walk->get_frame_count(), 2);
    // walk1 at time 0 comes first although the file lists it second.
    EXPECT_EQ(walk->get_frame(0).get_value(), "walk1");
    EXPECT_EQ(walk->get_frame(1).get_time(), 0.5f);
    EXPECT_FLOAT_EQ(hero->get_animation("idle")->get_duration(), 2.5f);

    // Defining a figure leaves it unloaded. Its plates and animations could be read above all the
    // same.
    EXPECT_EQ(hero->get_load_state(), Resource::unloaded);
    figures().load_resource_group("G");
    EXPECT_TRUE(hero->is_loaded());
    figures().unload_resource_group("G");
    EXPECT_EQ(hero->get_load_state(), Resource::unloaded);
}

// The fraction is cut off, not rounded: 64.9 gives 64. A missing attribute gives 0.
TEST_F(FigureTest, SizeIsReadAsIntegers) {
    write_file(dir / "a.figure", "<Figure Name=\"f\" Width=\"64.9\"/>");
    figures().initialise_resource_group("G");
    EXPECT_FLOAT_EQ(figures().get_figure("f")->get_figure_size().width, 64.0f);
    EXPECT_FLOAT_EQ(figures().get_figure("f")->get_figure_size().height, 0.0f);
}

TEST_F(FigureTest, BadFilesFailAtInitialisation) {
    // The contents are well-formed XML with a wrong meaning: two key frames at the same time, a
    // key frame after its animation was closed, a plate or animation outside a figure, a plate
    // name used twice, text where a number belongs, and a file that defines no figure. Messages
    // are compared exactly, including trailing spaces.
    struct Case {
        const char* content;
        const char* message;
    } cases[] = {
        {"<Figure Name=\"f\"><Animation Name=\"a\"><KeyFrame Time=\"0.5\"/><KeyFrame Time=\"0.5\"/>"
         "</Animation></Figure>",
         "a define_frame is defined "},
        {"<Figure Name=\"f\"><Animation Name=\"a\"/><KeyFrame Time=\"0\"/></Figure>",
         "Attempt to access null object."},
        {"<Root><Plate Name=\"p\"/><Figure Name=\"f\"/></Root>", "Attempt to access null object."},
        {"<Root><Animation Name=\"a\"/></Root>", "Attempt to access null object."},
        {"<Figure Name=\"f\"><Plate Name=\"p\"/><Plate Name=\"p\"/></Figure>", "p plate is defined "},
        {"<Figure Name=\"f\"><Animation Name=\"a\" Count=\"many\"/></Figure>",
         "failed to convert attribute Count with value many to integer."},
        {"<Figure Name=\"f\"><Animation Name=\"a\" Duration=\"x1\"/></Figure>",
         "failed to convert attribute Duration with value x1 to float."},
        {"<Figure Name=\"f\" Height=\"tall\"/>", "failed to convert attribute Height with value tall to integer."},
        {"<Other/>", "a.figure G create_resource_impl is file failed. "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        EXPECT_EQ(read_error(c.content), c.message);
    }
}

TEST_F(FigureTest, PlateAndAnimationTables) {
    Figure f("f", 10, 20);
    f.define_plate("a", "set:S image:A");
    EXPECT_TRUE(f.is_plate_defined("a"));
    EXPECT_EQ(scene_error_of([&] { f.define_plate("a", "x"); }), "a plate is defined ");
    EXPECT_EQ(scene_error_of([&] { f.get_plate("b"); }), "b plate not exisit");
    // Removing an unknown plate is accepted and changes nothing, whereas destroy_animation below
    // throws for an unknown name.
    f.undefine_plate("b");
    EXPECT_EQ(f.get_plate_count(), 1);
    f.undefine_all_plates();
    EXPECT_EQ(f.get_plate_count(), 0);

    Animation* first = f.create_animation("run", 1.0f, 0);
    EXPECT_TRUE(f.has_animation("run"));
    EXPECT_EQ(f.get_animation("run"), first);
    // A second animation of the same name is no error, unlike a second plate. The count stays at
    // 1, and the name no longer leads to the first one.
    Animation* second = f.create_animation("run", 2.0f, 0);  // takes the name over
    EXPECT_EQ(f.get_animation("run"), second);
    EXPECT_EQ(f.get_animation_count(), 1);
    EXPECT_EQ(scene_error_of([&] { f.get_animation("fly"); }), "fly animation not exisit");
    EXPECT_EQ(scene_error_of([&] { f.destroy_animation("fly"); }), "fly animation not exists.");
    f.destroy_animation("run");
    EXPECT_FALSE(f.has_animation("run"));
    f.create_animation("a", 1, 0);
    f.create_animation("b", 1, 0);
    f.destroy_all_animations();
    EXPECT_EQ(f.get_animation_count(), 0);
}
