/*
 * Checks that Director records a scene change on push, pop or replace and carries it out in the
 * next draw_scene, before it updates and draws the running scene. The scenes write their callbacks
 * as strings to one shared log, so a test compares the order of calls as well as their number. The
 * last test reaches the director through Root instead, with a hand-moved clock that supplies the
 * frame times.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VemoClock.h"
#include "VemoDirector.h"
#include "VemoRoot.h"
#include "VemoScene.h"
#include "VemoTestHelpers.h"

using namespace vemo;
using vemo_test::scene_error_of;

namespace {

typedef std::vector<std::string> Log;

// The overrides do not call Scene's own versions, so the log holds just what the director asked
// for. The log is borrowed and must outlive the scene.
struct Logged_Scene : Scene {
    Logged_Scene(const std::string& name, Log* log) : Scene(name), log_(log) {}
    void enter() override { log_->push_back("enter " + get_name()); }
    void exit() override { log_->push_back("exit " + get_name()); }
    void update(float s) override {
        log_->push_back("update " + get_name() + " " + std::to_string(s));
        last_seconds = s;
    }
    void draw() override { log_->push_back("draw " + get_name()); }
    // The negative start value tells a scene that was never updated from one updated with 0
    // seconds.
    float last_seconds = -1.0f;
    Log* log_;
};

struct VemoDirector : ::testing::Test {
    // Members are destroyed in reverse order, so the log outlives the scenes that point to it.
    Log log;
    Director director;
    Logged_Scene a{"A", &log}, b{"B", &log}, c{"C", &log};
};

}  // namespace

TEST_F(VemoDirector, SingletonAndFreshState) {
    EXPECT_EQ(Director::singleton(), &director);
    EXPECT_EQ(director.get_run_scene(), nullptr);
    EXPECT_EQ(director.get_next_scene(), nullptr);
    director.draw_scene(0.1f);  // nothing to run
    EXPECT_TRUE(log.empty());
}

TEST_F(VemoDirector, PushSwitchesAtNextFrame) {
    director.push_scene(&a);
    EXPECT_TRUE(a.is_in_director());
    EXPECT_EQ(director.get_run_scene(), nullptr);
    EXPECT_EQ(director.get_next_scene(), &a);
    EXPECT_TRUE(log.empty());
    director.draw_scene(0.5f);
    EXPECT_EQ(director.get_run_scene(), &a);
    EXPECT_EQ(director.get_next_scene(), nullptr);
    // std::to_string prints six decimals, hence 0.5 becomes "0.500000".
    EXPECT_EQ(log, (Log{"enter A", "update A 0.500000", "draw A"}));
}

TEST_F(VemoDirector, PushThenPopResumesWithoutEnter) {
    director.push_scene(&a);
    director.draw_scene(0);
    director.push_scene(&b);
    director.draw_scene(0);
    log.clear();
    director.pop_scene();
    director.draw_scene(0.25f);
    EXPECT_EQ(director.get_run_scene(), &a);
    EXPECT_FALSE(b.is_in_director());
    // B is left with exit, but A gets no second enter: it was covered by the push, not ended.
    EXPECT_EQ(log, (Log{"exit B", "update A 0.250000", "draw A"}));
    EXPECT_EQ(scene_error_of([&] { director.pop_scene(); }), "no scene in stack");
}

TEST_F(VemoDirector, ReplaceExitsRunningScene) {
    EXPECT_EQ(scene_error_of([&] { director.replace_scene(&c); }), " no running_scene_");
    director.push_scene(&a);
    // A pending scene is not running yet.
    EXPECT_EQ(scene_error_of([&] { director.replace_scene(&c); }), " no running_scene_");
    // The pending push of A has put nothing on the stack, and the failed calls leave A as the next
    // scene.
    EXPECT_EQ(scene_error_of([&] { director.pop_scene(); }), "no scene in stack");
    EXPECT_EQ(director.get_next_scene(), &a);
    director.draw_scene(0);
    log.clear();
    director.replace_scene(&c);
    EXPECT_FALSE(c.is_in_director());
    director.draw_scene(0);
    EXPECT_EQ(log, (Log{"exit A", "enter C", "update C 0.000000", "draw C"}));
    EXPECT_FALSE(a.is_in_director());
    // Replacing keeps the stack as it was, so there is still nothing to pop.
    EXPECT_EQ(scene_error_of([&] { director.pop_scene(); }), "no scene in stack");
}

TEST_F(VemoDirector, LastRequestWinsButStackKeepsEveryPush) {
    director.push_scene(&a);
    director.draw_scene(0);
    // Each push stacks the scene that is running at that moment. A runs during both pushes, so it
    // is stacked twice while C overwrites B as the next scene. Two pops therefore return to A and
    // the third fails.
    director.push_scene(&b);
    director.push_scene(&c);
    director.draw_scene(0);
    EXPECT_EQ(director.get_run_scene(), &c);
    log.clear();
    director.pop_scene();
    director.draw_scene(0);
    EXPECT_EQ(director.get_run_scene(), &a);
    director.pop_scene();
    director.draw_scene(0);
    EXPECT_EQ(director.get_run_scene(), &a);
    EXPECT_EQ(scene_error_of([&] { director.pop_scene(); }), "no scene in stack");
    // B was never run, so no callback of it may appear.
    for (const std::string& line : log) EXPECT_EQ(line.find(" B"), std::string::npos) << line;
}

TEST_F(VemoDirector, PauseHoldsSwitchUntilResume) {
    director.push_scene(&a);
    director.pause();
    director.draw_scene(0.1f);
    EXPECT_EQ(director.get_run_scene(), nullptr);
    EXPECT_TRUE(log.empty());
    director.resume();
    director.draw_scene(0.1f);
    EXPECT_EQ(director.get_run_scene(), &a);
    director.pause();
    log.clear();
    director.draw_scene(0.1f);
    EXPECT_TRUE(log.empty());
}

namespace {

// A clock the test moves by hand.
struct Manual_Clock : Clock {
    unsigned long now = 1000;
    unsigned long milliseconds() override { return now; }
    // Sleeping moves the time forward at once, so code that waits on this clock sees its delay
    // pass without a real wait.
    void sleep(unsigned long ms) override { now += ms; }
};

}  // namespace

TEST(VemoDirectorInRoot, RootRunsTheDirectorEachFrame) {
    Manual_Clock clock;
    // The clock is set before Root is built and reset after the inner block has destroyed it,
    // since Clock keeps a pointer to this local object.
    Clock::set_current(&clock);
    {
        Root root;
        Director* director = Director::singleton();
        ASSERT_NE(director, nullptr);
        Log log;
        Logged_Scene scene("S", &log);
        director->push_scene(&scene);
        clock.now += 5;
        root.render_one_frame();
        EXPECT_EQ(director->get_run_scene(), &scene);
        EXPECT_FLOAT_EQ(scene.last_seconds, 0.0f);  // the first frame has no time behind it
        clock.now += 40;
        root.render_one_frame();
        // 40 ms since the previous frame arrive as 0.04 seconds.
        EXPECT_FLOAT_EQ(scene.last_seconds, 0.04f);
        root.destroy();
        EXPECT_EQ(Director::singleton(), nullptr);
    }
    Clock::set_current(nullptr);
}
