/*
 * Checks the life cycle that Resource_Manager gives its resources, through Thing_Manager and small
 * XML files in a scratch directory. A group is declared, initialised from the files that match the
 * manager's pattern, loaded at once or step by step, then unloaded, destroyed or undeclared. Each
 * thing writes its transitions to thing_log() and is counted in things_alive(), so the tests can
 * check order and ownership together. The directory of a group comes from the Root's resource
 * provider and has to be set before the group is initialised.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "VemoException.h"
#include "VemoResourceProvider.h"
#include "VemoRoot.h"
#include "support/ScratchFiles.h"
#include "support/ThingResources.h"

using namespace vemo;
using vemo_test::Thing_Manager;
using vemo_test::thing_log;
using vemo_test::things_alive;
using Log = std::vector<std::string>;

namespace {

class ResourceManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        thing_log().clear();
        things_alive() = 0;
        dir_ = vemo_test::scratch_dir();
        // Gives group "g" its directory only; each test declares the group itself.
        root_.resource_provider()->set_resource_group_directory("g", dir_.string());
    }
    void TearDown() override {
        // The manager deletes the things it still owns, so it has to go before the count is
        // checked.
        manager_.reset();
        EXPECT_EQ(things_alive(), 0) << "resources leaked or deleted twice";
    }

    // The extra text becomes further attributes of the element; Fail="true", for instance, makes a
    // thing that throws when it is loaded.
    void thing_file(const std::string& file, const std::string& name, const std::string& extra = "") {
        vemo_test::write_file(dir_ / file, "<Thing Name=\"" + name + "\" " + extra + "/>");
    }

    // Runs the action and returns the message of the resource_error it throws, after checking the
    // file name the error carries. An exception of another type passes through and fails the test.
    std::string resource_error_message(const std::function<void()>& f) {
        try {
            f();
        } catch (const resource_error& e) {
            EXPECT_STREQ(e.get_file(), "src/VemoResourceManager");
            return e.what();
        }
        // FAIL() can only be used in functions returning void, so the failure is recorded here and
        // an empty string returned.
        ADD_FAILURE() << "no resource_error thrown";
        return {};
    }

    // Declared before manager_, so the Root is built first and destroyed last.
    Root root_;
    std::filesystem::path dir_;
    std::unique_ptr<Thing_Manager> manager_ = std::make_unique<Thing_Manager>();
};

}  // namespace

TEST_F(ResourceManagerTest, DeclaringTwiceThrowsAndKeepsTheFirstDeclaration) {
    thing_file("a.thing", "a");
    manager_->declare_resource_group("g");
    manager_->initialise_resource_group("g");
    EXPECT_EQ(resource_error_message([&] { manager_->declare_resource_group("g"); }),
              "g: Could not declare this resource group for exist. ");
    // The resource made under the first declaration is still there, so the rejected call did not
    // reset the group.
    EXPECT_EQ(manager_->number_resource("g"), 1);
    EXPECT_TRUE(manager_->is_declared_resource_group("g"));
    EXPECT_FALSE(manager_->is_declared_resource_group("h"));
}

TEST_F(ResourceManagerTest, GroupOperationsOnAnUndeclaredGroupThrow) {
    const std::function<void(Resource_Manager&)> operations[] = {
        [](Resource_Manager& m) { m.initialise_resource_group("nope"); },
        [](Resource_Manager& m) { m.destroy_resource_group("nope"); },
        [](Resource_Manager& m) { m.unload_resource_group("nope"); },
        [](Resource_Manager& m) { m.number_resource("nope"); },
    };
    for (const auto& operation : operations) {
        EXPECT_EQ(resource_error_message([&] { operation(*manager_); }), "nope: is not declared.");
    }
    // Looking up an unknown name throws and does not return null.
    EXPECT_EQ(resource_error_message([&] { manager_->get_resource("ghost"); }), "ghost resoucre is not exsit.");
    // Stepping without an earlier start_load_resources is an error, unlike stepping after the last
    // resource, which returns false.
    EXPECT_EQ(resource_error_message([&] { manager_->load_next_resource(); }), "current resource map is empty");
}

TEST_F(ResourceManagerTest, InitialiseCreatesOneResourcePerMatchingFileInFileNameOrder) {
    thing_file("2.thing", "zeta");
    thing_file("10.thing", "alpha");
    thing_file("b.thing", "mid");
    thing_file("other.txt", "ignored");
    manager_->declare_resource_group("g");
    manager_->initialise_resource_group("g");

    // File names are compared as text, so "10" comes before "2" and both before "b". The thing
    // names are chosen so that sorting by them would give alpha, mid, zeta instead.
    EXPECT_EQ(thing_log(), (Log{"prepare alpha", "prepare zeta", "prepare mid"}));
    EXPECT_EQ(manager_->number_resource("g"), 3);
    Resource* zeta = manager_->get_resource("zeta");
    EXPECT_EQ(zeta->get_name(), "zeta");
    EXPECT_EQ(zeta->get_load_state(), Resource::unloaded);
    EXPECT_FALSE(manager_->is_loaded_resource("zeta"));
    EXPECT_EQ(manager_->get_resource_type(), "thing");
    EXPECT_EQ(manager_->get_file_pattern(), "*.thing");
}

TEST_F(ResourceManagerTest, EmptyDirectoryGivesAnEmptyGroup) {
    manager_->declare_resource_group("g");
    manager_->initialise_resource_group("g");
    EXPECT_EQ(manager_->number_resource("g"), 0);
}

TEST_F(ResourceManagerTest, FileDefiningNothingThrowsTheCreateError) {
    // Well-formed XML without a name defines no resource. That is reported as a resource_error
    // with the file and group in front, not as an xml_error.
    vemo_test::write_file(dir_ / "a.thing", "<Thing/>");
    manager_->declare_resource_group("g");
    EXPECT_EQ(resource_error_message([&] { manager_->initialise_resource_group("g"); }),
              "a.thing g create_resource_impl is file failed. ");
}

TEST_F(ResourceManagerTest, FailedInitialiseLeavesNothingRegisteredAndCanBeRepeated) {
    thing_file("a.thing", "a");
    thing_file("c.thing", "c");
    // Four ways for b.thing to fail: a tag cut short, an empty file, an attribute that is not a
    // bool, and the wrong element. The first two fail in parsing, the other two in reading the
    // parsed content.
    const struct {
        const char* content;
        const char* message;
    } bad_files[] = {
        {"<Thing Name=\"b\"", "b.thing an error occurred while parsing the xml document "},
        {"", "b.thing an error occurred while parsing the xml document "},
        {"<Thing Name=\"b\" Fail=\"maybe\"/>", "failed to convert attribute with value to bool."},
        {"<Other/>", "Other is not a thing element."},
    };
    manager_->declare_resource_group("g");
    for (const auto& bad : bad_files) {
        vemo_test::write_file(dir_ / "b.thing", bad.content);
        try {
            // Files are read in the order a, b, c. Thing a is prepared, b throws, c is not
            // reached, and a is then unprepared and deleted.
            manager_->initialise_resource_group("g");
            ADD_FAILURE() << "no error for " << bad.content;
        } catch (const xml_error& e) {
            EXPECT_STREQ(e.what(), bad.message);
        }
        EXPECT_EQ(manager_->number_resource("g"), 0);
        EXPECT_EQ(things_alive(), 0);
        EXPECT_THROW(manager_->get_resource("a"), resource_error);
    }
    // One prepare and unprepare pair for each of the four bad files.
    EXPECT_EQ(thing_log(), (Log{"prepare a", "unprepare a", "prepare a", "unprepare a", "prepare a", "unprepare a",
                                "prepare a", "unprepare a"}));

    thing_file("b.thing", "b");
    manager_->initialise_resource_group("g");
    EXPECT_EQ(manager_->number_resource("g"), 3);
    EXPECT_EQ(things_alive(), 3);
}

TEST_F(ResourceManagerTest, FailedReinitialiseRestoresTheEarlierResources) {
    thing_file("a.thing", "a");
    manager_->declare_resource_group("g");
    manager_->initialise_resource_group("g");
    // Kept to show that the same object, not an equal new one, is back after the failed second
    // initialise.
    Resource* first_a = manager_->get_resource("a");
    vemo_test::write_file(dir_ / "b.thing", "<Thing Name=\"b\">");
    EXPECT_THROW(manager_->initialise_resource_group("g"), xml_error);
    EXPECT_EQ(manager_->get_resource("a"), first_a);
    EXPECT_EQ(manager_->number_resource("g"), 1);
    // The second a, created before b.thing failed, has been deleted again.
    EXPECT_EQ(things_alive(), 1);
}

TEST_F(ResourceManagerTest, ReinitialiseReplacesAndDeletesTheOldResources) {
    thing_file("a.thing", "a");
    thing_file("b.thing", "b");
    manager_->declare_resource_group("g");
    manager_->initialise_resource_group("g");
    Resource* old_a = manager_->get_resource("a");
    manager_->initialise_resource_group("g");
    // The old pointer is only compared and not followed, since its thing was deleted by the second
    // initialise.
    EXPECT_NE(manager_->get_resource("a"), old_a);
    EXPECT_EQ(manager_->number_resource("g"), 2);
    EXPECT_EQ(things_alive(), 2);
}

TEST_F(ResourceManagerTest, TwoFilesDefiningOneNameKeepTheLaterFile) {
    thing_file("a.thing", "same");
    // "1" is accepted as true. The flag marks the thing from b.thing, so a failing load later
    // proves which of the two was kept.
    thing_file("b.thing", "same", "Fail=\"1\"");
    manager_->declare_resource_group("g");
    manager_->initialise_resource_group("g");
    EXPECT_EQ(manager_->number_resource("g"), 1);
    // The thing from a.thing was deleted when the later one took its name.
    EXPECT_EQ(things_alive(), 1);
    EXPECT_THROW(manager_->load_resource("same"), resource_error);  // b.thing's thing fails to load
}

TEST_F(ResourceManagerTest, StepByStepLoadingReturnsTrueOncePerResource) {
    for (const char* n : {"c", "a", "bb"}) thing_file(std::string(n) + ".thing", n);
    manager_->declare_resource_group("g");
    manager_->initialise_resource_group("g");
    thing_log().clear();
    manager_->start_load_resources("g");
    EXPECT_TRUE(manager_->load_next_resource());
    EXPECT_TRUE(manager_->load_next_resource());
    EXPECT_TRUE(manager_->load_next_resource());
    EXPECT_FALSE(manager_->load_next_resource());
    EXPECT_FALSE(manager_->load_next_resource());
    // Shorter names load first, and names of equal length in alphabetical order: a, c, then bb.
    // Plain alphabetical order would give a, bb, c.
    EXPECT_EQ(thing_log(), (Log{"load a", "load c", "load bb"}));
    EXPECT_TRUE(manager_->is_loaded_resource("bb"));

    // Loading again skips resources already loaded.
    thing_log().clear();
    manager_->load_resource_group("g");
    EXPECT_TRUE(thing_log().empty());
}

TEST_F(ResourceManagerTest, FailedLoadDoesNotStopTheNextStep) {
    thing_file("a.thing", "a", "Fail=\"true\"");
    thing_file("b.thing", "b");
    manager_->declare_resource_group("g");
    manager_->initialise_resource_group("g");
    manager_->start_load_resources("g");
    EXPECT_THROW(manager_->load_next_resource(), resource_error);
    // The failing resource is passed over, so the next step goes on to b instead of trying a
    // again.
    EXPECT_TRUE(manager_->load_next_resource());
    EXPECT_FALSE(manager_->load_next_resource());
    EXPECT_FALSE(manager_->is_loaded_resource("a"));
    EXPECT_TRUE(manager_->is_loaded_resource("b"));

    // In one call the error ends the load; resources before it stay loaded.
    manager_->unload_resource_group("g");
    EXPECT_THROW(manager_->load_resource_group("g"), resource_error);
    // Loading stops at a, which comes before b, so b stays unloaded.
    EXPECT_FALSE(manager_->is_loaded_resource("b"));
}

TEST_F(ResourceManagerTest, LoadingAnUndeclaredGroupDeclaresItQuietly) {
    // Loading creates the missing group, whereas unloading an undeclared group throws.
    manager_->load_resource_group("fresh");
    EXPECT_TRUE(manager_->is_declared_resource_group("fresh"));
    EXPECT_EQ(manager_->number_resource("fresh"), 0);
    EXPECT_THROW(manager_->unload_resource_group("other"), resource_error);
}

TEST_F(ResourceManagerTest, DestroyOrUndeclareOfTheLoadingGroupEndsTheSteps) {
    thing_file("a.thing", "a");
    thing_file("b.thing", "b");
    // Both passes end with the group undeclared, because declaring it again in the next pass would
    // throw otherwise.
    for (bool undeclare : {false, true}) {
        manager_->declare_resource_group("g");
        manager_->initialise_resource_group("g");
        manager_->start_load_resources("g");
        EXPECT_TRUE(manager_->load_next_resource());
        if (undeclare) {
            manager_->undeclare_resource_group("g");
        } else {
            manager_->destroy_resource_group("g");
            manager_->undeclare_resource_group("g");
        }
        // Thing b was still waiting when the group went away. The step returns false and does not
        // touch b.
        EXPECT_FALSE(manager_->load_next_resource());
    }
}

TEST_F(ResourceManagerTest, DestroyUnpreparesAndDeletesButKeepsTheGroupDeclared) {
    thing_file("a.thing", "a");
    thing_file("b.thing", "b");
    manager_->declare_resource_group("g");
    manager_->initialise_resource_group("g");
    manager_->load_resource_group("g");
    thing_log().clear();
    manager_->destroy_resource_group("g");
    // Destroying a loaded thing logs only the unprepare step, with no separate unload.
    EXPECT_EQ(thing_log(), (Log{"unprepare a", "unprepare b"}));
    EXPECT_EQ(things_alive(), 0);
    EXPECT_TRUE(manager_->is_declared_resource_group("g"));
    EXPECT_EQ(manager_->number_resource("g"), 0);
    EXPECT_THROW(manager_->get_resource("a"), resource_error);
}

TEST_F(ResourceManagerTest, UndeclaredGroupsResourcesStayReachableAndAreDeletedWithTheManager) {
    thing_file("a.thing", "a");
    manager_->declare_resource_group("g");
    manager_->initialise_resource_group("g");
    manager_->load_resource("a");
    // Undeclaring removes the group but not its things, which can still be found by name.
    manager_->undeclare_resource_group("g");
    // A second undeclare is accepted quietly.
    manager_->undeclare_resource_group("g");
    EXPECT_FALSE(manager_->is_declared_resource_group("g"));
    EXPECT_EQ(manager_->get_resource("a")->get_name(), "a");
    manager_->destroy_all_resource();
    // destroy_all_resource works through the declared groups, so the thing of an undeclared group
    // survives until the manager itself is destroyed.
    EXPECT_EQ(things_alive(), 1);
    thing_log().clear();
    manager_.reset();
    EXPECT_EQ(thing_log(), (Log{"unload a", "unprepare a"}));
}

TEST_F(ResourceManagerTest, SingleResourceOperations) {
    thing_file("a.thing", "a");
    thing_file("b.thing", "b");
    manager_->declare_resource_group("g");
    manager_->initialise_resource_group("g");
    thing_log().clear();
    manager_->load_resource("a");
    // A second load of a loaded resource does nothing, so the log holds "load a" once.
    manager_->load_resource("a");
    // Loading or unloading an unknown name is ignored, unlike get_resource, which throws.
    manager_->load_resource("ghost");
    manager_->unload_resource("ghost");
    EXPECT_TRUE(manager_->is_loaded_resource("a"));
    EXPECT_FALSE(manager_->is_loaded_resource("b"));
    EXPECT_FALSE(manager_->is_loaded_resource("ghost"));
    manager_->unload_resource("a");
    EXPECT_FALSE(manager_->is_loaded_resource("a"));
    manager_->unload_all_resource();
    // unload_all_resource unloads every thing whatever its state: a gets a second entry although
    // it was already unloaded, and b gets one without having been loaded.
    EXPECT_EQ(thing_log(), (Log{"load a", "unload a", "unload a", "unload b"}));
    // Both queries answer true even for a name that was not declared, so they say nothing about
    // whether the group exists.
    EXPECT_TRUE(manager_->is_initialise_resource_group("anything"));
    EXPECT_TRUE(manager_->is_loaded_resource_group("anything"));
}

TEST_F(ResourceManagerTest, DestroyAllEmptiesEveryGroupAndTheDestructorUnloadsInNameOrder) {
    root_.resource_provider()->set_resource_group_directory("h", (dir_ / "h").string());
    std::filesystem::create_directories(dir_ / "h");
    thing_file("a.thing", "bb");
    vemo_test::write_file(dir_ / "h" / "x.thing", "<Thing Name=\"c\"/>");
    manager_->declare_resource_group("g");
    manager_->declare_resource_group("h");
    manager_->initialise_resource_group("g");
    manager_->initialise_resource_group("h");
    thing_log().clear();
    {
        Thing_Manager copy(*manager_);  // refers to the same things, owns none
        EXPECT_EQ(copy.get_resource("c"), manager_->get_resource("c"));
    }
    // These entries come from the copy's destructor, which unloads what it refers to, shorter name
    // first, without unpreparing or deleting it. Both things therefore remain alive for the
    // original.
    EXPECT_EQ(thing_log(), (Log{"unload c", "unload bb"}));
    EXPECT_EQ(things_alive(), 2);
    thing_log().clear();
    manager_->destroy_all_resource();
    // Here the order follows the groups, g with bb and then h with c, the reverse of the name
    // order above.
    EXPECT_EQ(thing_log(), (Log{"unprepare bb", "unprepare c"}));
    EXPECT_EQ(things_alive(), 0);
    EXPECT_TRUE(manager_->is_declared_resource_group("g"));
    EXPECT_TRUE(manager_->is_declared_resource_group("h"));
}
