/*
 * Checks how Resource_Group_Manager spreads one group operation over several registered resource
 * managers. The fixture builds a Root, which creates the singleton, and registers five logging
 * managers that really create things from small XML files. Each manager writes to the shared
 * calls_ log before doing its work, while the things write their own steps to thing_log().
 * Comparing the two logs gives the visiting order, the point where an error stops an operation,
 * and the number of steps in incremental loading. Managers must be registered before a group is
 * declared, and a group declared before it is initialised.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "VemoException.h"
#include "VemoResourceGroupManager.h"
#include "VemoResourceProvider.h"
#include "VemoRoot.h"
#include "support/ScratchFiles.h"
#include "support/ThingResources.h"

using namespace vemo;
using vemo_test::thing_log;
using vemo_test::things_alive;
using Log = std::vector<std::string>;

namespace {

// A thing manager that logs each group operation as "<operation> <type>".
class Logging_Manager : public vemo_test::Thing_Manager {
public:
    // Keeps a reference to the caller's log, which must outlive the calls made on this manager.
    Logging_Manager(const std::string& type, Log& log) : Thing_Manager(type), log_(log) {}
    void declare_resource_group(const std::string& g) override {
        // Logged before forwarding, so an operation that throws still leaves its entry. The tests
        // for failing operations rely on this to see which manager was the last one reached.
        log_.push_back("declare " + resource_type_);
        Thing_Manager::declare_resource_group(g);
    }
    void undeclare_resource_group(const std::string& g) override {
        log_.push_back("undeclare " + resource_type_);
        Thing_Manager::undeclare_resource_group(g);
    }
    void initialise_resource_group(const std::string& g) override {
        log_.push_back("initialise " + resource_type_);
        Thing_Manager::initialise_resource_group(g);
    }
    void destroy_resource_group(const std::string& g) override {
        log_.push_back("destroy " + resource_type_);
        Thing_Manager::destroy_resource_group(g);
    }
    void unload_resource_group(const std::string& g) override {
        log_.push_back("unload " + resource_type_);
        Thing_Manager::unload_resource_group(g);
    }
    void start_load_resources(const std::string& g) override {
        // The only entry that carries the group name as well as the type.
        log_.push_back("start " + resource_type_ + " " + g);
        Thing_Manager::start_load_resources(g);
    }

private:
    Log& log_;
};

class ResourceGroupManagerTest : public ::testing::Test {
protected:
    // The thing log and the live count are shared by all tests, so both are reset here. The
    // singleton already exists at this point because root_ is a member, built before SetUp runs.
    void SetUp() override {
        thing_log().clear();
        things_alive() = 0;
        dir_ = vemo_test::scratch_dir();
        group_manager_ = Resource_Group_Manager::singleton();
        ASSERT_NE(group_manager_, nullptr);
        // Registered as Root registers the engine's managers.
        const std::pair<const char*, const char*> managers[] = {{"ImagesetManager", "imageset"},
                                                                 {"FigureManager", "figure"},
                                                                 {"FontManagerManager", "font"},
                                                                 {"SoundManager", "sound"},
                                                                 {"MusicManager", "music"}};
        for (const auto& m : managers) {
            managers_.push_back(std::make_unique<Logging_Manager>(m.second, calls_));
            // The group manager receives a raw pointer; ownership stays with managers_.
            group_manager_->register_resource_manager(m.first, managers_.back().get());
        }
    }
    void TearDown() override {
        // Deleting the managers here rather than in the fixture's destructor makes their things go
        // first, so the count below can detect a leak.
        managers_.clear();
        EXPECT_EQ(things_alive(), 0);
    }

    void thing_file(const std::string& file, const std::string& name) {
        vemo_test::write_file(dir_ / file, "<Thing Name=\"" + name + "\"/>");
    }

    // Finds a manager by resource type, not by its registered name, and throws when there is none
    // so that a mistyped type fails the test at once.
    Logging_Manager& manager(const std::string& type) {
        for (auto& m : managers_) {
            if (m->get_resource_type() == type) return *m;
        }
        throw std::runtime_error("no manager " + type);
    }

    Root root_;
    Resource_Group_Manager* group_manager_ = nullptr;
    std::vector<std::unique_ptr<Logging_Manager>> managers_;
    Log calls_;
    std::filesystem::path dir_;
};

}  // namespace

// Uses no fixture, because the fixture's own Root would already have created the singleton.
TEST(ResourceGroupManagerRootTest, RootCreatesAndDestroysTheSingleton) {
    EXPECT_EQ(Resource_Group_Manager::singleton(), nullptr);
    {
        Root root;
        EXPECT_NE(Resource_Group_Manager::singleton(), nullptr);
        // Explicit destruction takes effect at once, and the Root destructor that runs at the end
        // of the block must cope with having nothing left to destroy.
        root.destroy();
        EXPECT_EQ(Resource_Group_Manager::singleton(), nullptr);
        EXPECT_EQ(root.xml_parser(), nullptr);
        EXPECT_EQ(root.resource_provider(), nullptr);
    }
    EXPECT_EQ(Resource_Group_Manager::singleton(), nullptr);
}

TEST_F(ResourceGroupManagerTest, EveryGroupOperationVisitsMusicSoundFigureImagesetFont) {
    thing_file("a.font", "f");
    group_manager_->declare_resource_group("g", dir_.string());
    // The provider returns the directory with a slash added at the end.
    EXPECT_EQ(root_.resource_provider()->get_resource_group_directory("g"), dir_.string() + "/");
    group_manager_->initialise_resource_group("g");
    group_manager_->load_resource_group("g");
    group_manager_->unload_resource_group("g");
    group_manager_->destroy_resource_group("g");
    group_manager_->undeclare_resource_group("g");
    // The visiting order is neither the registration order of SetUp nor the alphabetical order of
    // the registered names.
    const char* order[] = {"music", "sound", "figure", "imageset", "font"};
    Log expected;
    // Six operations times five managers give 30 entries. Loading shows up as "start" because it
    // reaches each manager through start_load_resources.
    for (const char* op : {"declare", "initialise", "start", "unload", "destroy", "undeclare"}) {
        for (const char* type : order) {
            expected.push_back(std::string(op) + " " + type + (std::string(op) == "start" ? " g" : ""));
        }
    }
    EXPECT_EQ(calls_, expected);
    EXPECT_EQ(thing_log(), (Log{"prepare f", "load f", "unload f", "unprepare f"}));
    // The provider keeps the directory of an undeclared group.
    EXPECT_EQ(root_.resource_provider()->get_resource_group_directory("g"), dir_.string() + "/");
}

TEST_F(ResourceGroupManagerTest, FirstErrorEndsTheFanOut) {
    group_manager_->declare_resource_group("g", dir_.string());
    calls_.clear();
    const std::string other = (dir_ / "other").string();
    try {
        // The provider takes the new directory before the managers are asked, so the directory
        // checked below is the new one although the declaration failed. Music is the first manager
        // visited and throws, so the other four see no call.
        group_manager_->declare_resource_group("g", other);
        FAIL() << "declared twice";
    } catch (const resource_error& e) {
        EXPECT_STREQ(e.what(), "g: Could not declare this resource group for exist. ");
    }
    EXPECT_EQ(calls_, Log{"declare music"});
    EXPECT_EQ(root_.resource_provider()->get_resource_group_directory("g"), other + "/");

    // A bad figure file: music and sound are initialised, imageset and font are not reached.
    root_.resource_provider()->set_resource_group_directory("g", dir_.string());
    thing_file("m.music", "m");
    thing_file("s.sound", "s");
    // The tag is cut off before its end, so parsing fails when the figure manager reads it.
    vemo_test::write_file(dir_ / "bad.figure", "<Thing Name=\"x\"");
    thing_file("i.imageset", "i");
    calls_.clear();
    EXPECT_THROW(group_manager_->initialise_resource_group("g"), xml_error);
    EXPECT_EQ(calls_, (Log{"initialise music", "initialise sound", "initialise figure"}));
    EXPECT_EQ(manager("music").number_resource("g"), 1);
    EXPECT_EQ(manager("figure").number_resource("g"), 0);
    EXPECT_EQ(manager("imageset").number_resource("g"), 0);

    // Mended, the group initialises in full.
    thing_file("bad.figure", "x");
    group_manager_->initialise_resource_group("g");
    // One resource each for music, sound, figure and imageset, none for font. The live count is
    // also 4, so the m and s made by the failed attempt were replaced and not left beside the new
    // ones.
    EXPECT_EQ(group_manager_->number_resource("g"), 4);
    EXPECT_EQ(things_alive(), 4);
}

TEST_F(ResourceGroupManagerTest, StepLoadingTakesOneStepPerResourceAndPerManager) {
    thing_file("a.imageset", "ia");
    thing_file("b.imageset", "ib");
    thing_file("c.font", "fc");
    group_manager_->declare_resource_group("g", dir_.string());
    group_manager_->initialise_resource_group("g");
    EXPECT_EQ(group_manager_->number_resource("g"), 3);
    EXPECT_FALSE(group_manager_->load_next_resource());  // nothing started yet
    thing_log().clear();
    calls_.clear();

    group_manager_->start_load_resources("g");
    int steps = 0;
    while (group_manager_->load_next_resource()) {
        ++steps;
        // Turns a loader that does not finish into a test failure instead of an endless loop.
        ASSERT_LT(steps, 100);
    }
    // The true results are music done, sound done, figure done, ia, ib, imageset done, fc, font
    // done: three resources and five managers. The ninth call returns false.
    EXPECT_EQ(steps, 3 + 5);
    EXPECT_FALSE(group_manager_->load_next_resource());
    EXPECT_EQ(thing_log(), (Log{"load ia", "load ib", "load fc"}));
    EXPECT_EQ(calls_, (Log{"start music g", "start sound g", "start figure g", "start imageset g", "start font g"}));
    EXPECT_TRUE(manager("font").is_loaded_resource("fc"));
}

TEST_F(ResourceGroupManagerTest, UnregisteringTheLoadingManagerMovesOnToTheNext) {
    thing_file("a.sound", "s");
    thing_file("a.figure", "f");
    group_manager_->declare_resource_group("g", dir_.string());
    group_manager_->initialise_resource_group("g");
    thing_log().clear();
    group_manager_->start_load_resources("g");
    EXPECT_TRUE(group_manager_->load_next_resource());  // music finished
    // The sound manager is next in line when it is removed, so loading has to get past an entry
    // that no longer exists.
    group_manager_->unregister_resource_manager("SoundManager");
    int steps = 0;
    while (group_manager_->load_next_resource()) ++steps;
    // The gone sound manager's step, figure's resource, then one step as each of
    // figure, imageset and font finishes.
    EXPECT_EQ(steps, 1 + 1 + 3);
    // The sound resource s was prepared, but its manager left before its turn, so only f is
    // loaded.
    EXPECT_EQ(thing_log(), (Log{"load f"}));
}

TEST_F(ResourceGroupManagerTest, QueriesAndCountsAcrossManagers) {
    EXPECT_FALSE(group_manager_->is_declared_resource_group("g"));
    try {
        group_manager_->number_resource("g");
        FAIL() << "undeclared group counted";
    } catch (const resource_error& e) {
        EXPECT_STREQ(e.what(), "g: is not declared.");
    }
    group_manager_->declare_resource_group("g", dir_.string());
    EXPECT_TRUE(group_manager_->is_declared_resource_group("g"));
    // With nothing initialised or loaded so far, both queries already answer true for a declared
    // group.
    EXPECT_TRUE(group_manager_->is_initialise_resource_group("g"));
    EXPECT_TRUE(group_manager_->is_loaded_resource_group("g"));
    EXPECT_EQ(group_manager_->number_resource("g"), 0);
    // Undeclares the group in one manager only. The group then counts as undeclared as a whole,
    // since all the managers have to know it.
    manager("font").undeclare_resource_group("g");
    EXPECT_FALSE(group_manager_->is_declared_resource_group("g"));
    // Works although the font manager has already dropped the group.
    group_manager_->undeclare_resource_group("g");
    EXPECT_FALSE(group_manager_->is_declared_resource_group("g"));
}

TEST_F(ResourceGroupManagerTest, RegisteringUnderAnExistingNameReplaces) {
    Log other_calls;
    Logging_Manager replacement("sound", other_calls);
    group_manager_->register_resource_manager("SoundManager", &replacement);
    group_manager_->unregister_resource_manager("ImagesetManager");
    // Removing a name that was not registered has no effect.
    group_manager_->unregister_resource_manager("NoSuchManager");
    group_manager_->declare_resource_group("g", dir_.string());
    // The sound entry goes to the replacement's log and the imageset entry is gone, while the
    // visiting order of the rest is unchanged.
    EXPECT_EQ(calls_, (Log{"declare music", "declare figure", "declare font"}));
    EXPECT_EQ(other_calls, Log{"declare sound"});
    // The replacement is a local object that dies with this test, so the registration is pointed
    // back at the fixture's manager first.
    group_manager_->register_resource_manager("SoundManager", &manager("sound"));
}

TEST_F(ResourceGroupManagerTest, ACopyReachesTheSameManagersAndTakesOverTheSingleton) {
    {
        Resource_Group_Manager copy(*group_manager_);
        EXPECT_EQ(Resource_Group_Manager::singleton(), &copy);
        copy.declare_resource_group("g", dir_.string());
        // A group declared through the copy is visible through the original because both point to
        // the same managers, which hold the declarations.
        EXPECT_TRUE(group_manager_->is_declared_resource_group("g"));
    }
    // Five entries mean a single round of declarations; a copy with managers of its own would not
    // have written to this log.
    EXPECT_EQ(calls_.size(), 5u);
}
