/*
 * Checks how Root paces frames, hands times to its listeners and ends its loop, along with its
 * options and its singleton. The tests set the fixture's Test_Clock by hand, so a frame falls due
 * at an exact millisecond; where frames run without a limit, step_per_read makes time pass as the
 * clock is read. The clock exists before a test makes its Root, so construction already happens in
 * test time. Recorder listeners keep the calls they get, and the tests compare those lists or
 * their lengths.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VemoException.h"
#include "VemoRoot.h"
#include "support/TestClock.h"

using vemo::Frame_Event;
using vemo::Root;

namespace {

// One callback as a listener saw it, with both times in milliseconds. Equality covers all three
// fields, so a whole run can be checked against one expected vector.
struct Call {
    std::string phase;
    unsigned long since_event;
    unsigned long since_frame;
    bool operator==(const Call& o) const {
        return phase == o.phase && since_event == o.since_event && since_frame == o.since_frame;
    }
};

// Lets a failed comparison print readable calls. GoogleTest finds it by argument-dependent lookup,
// so it must stay in the namespace of Call.
std::ostream& operator<<(std::ostream& os, const Call& c) {
    return os << c.phase << "(" << c.since_event << "," << c.since_frame << ")";
}

// Records every call; optionally advances the test clock inside a phase and
// answers false from a chosen phase.
class Recorder : public vemo::Frame_Listener {
public:
    // Without a clock the recorder leaves time alone, whatever advance_in_started holds.
    explicit Recorder(vemo_test::Test_Clock* clock = nullptr) : clock_(clock) {}
    std::vector<Call> calls;
    unsigned long advance_in_started = 0;
    std::string stop_in;

    bool frame_started(const Frame_Event& e) override {
        calls.push_back({"started", e.time_since_last_event, e.time_since_last_frame});
        // Time moves after the event is recorded, so the delay shows in the targets event and not
        // in this one.
        if (clock_) clock_->time += advance_in_started;
        // An empty stop_in matches no phase, so a default recorder never ends the loop.
        return stop_in != "started";
    }
    bool frame_render_targets(const Frame_Event& e) override {
        calls.push_back({"targets", e.time_since_last_event, e.time_since_last_frame});
        return stop_in != "targets";
    }
    bool frame_ended(const Frame_Event& e) override {
        calls.push_back({"ended", e.time_since_last_event, e.time_since_last_frame});
        return stop_in != "ended";
    }

private:
    vemo_test::Test_Clock* clock_;
};

class RootTest : public ::testing::Test {
protected:
    vemo_test::Test_Clock clock;
};

// The results follow from a whole number of milliseconds a frame, read back as a rate: 60 gives
// 1000 / 60 = 16 ms, and 1000 / 16 reads as 62. At 2000 the interval truncates to 0 and the rate
// reads 0, as it does for zero and negative input.
TEST_F(RootTest, SetFpsComputesTheIntervalByTruncation) {
    Root root;
    struct Case { int fps; int expected; } cases[] = {
        {30, 30}, {7, 7}, {60, 62}, {0, 0}, {-5, 0}, {2000, 0}, {1000, 1000}, {1, 1},
    };
    for (const auto& c : cases) {
        root.set_fps(c.fps);
        EXPECT_EQ(root.fps(), c.expected) << c.fps;
    }
}

// The option's text is a listed default that has not been applied: fps() stays 0 until a rate is
// set.
TEST_F(RootTest, FreshRootReadsThirtyButDoesNotLimit) {
    Root root;
    EXPECT_EQ(root.config_options().size(), 1u);
    EXPECT_EQ(root.config_options()["Fps"].name, "Fps");
    EXPECT_EQ(root.config_options()["Fps"].value, "30");
    EXPECT_EQ(root.fps(), 0);
    EXPECT_FALSE(root.initialised());
    EXPECT_EQ(Root::singleton(), &root);
}

// Leading digits count and the rest is ignored, so 25fps gives 25; text without a leading number
// gives 0 instead of an error.
TEST_F(RootTest, FpsOptionSetsTheInterval) {
    Root root;
    struct Case { const char* value; int fps; } cases[] = {
        {"30", 30}, {"60", 62}, {"0", 0}, {"-1", 0}, {"2000", 0}, {"fast", 0}, {"", 0}, {"25fps", 25},
    };
    for (const auto& c : cases) {
        root.set_config_options("Fps", c.value);
        EXPECT_EQ(root.fps(), c.fps) << c.value;
        // The text is kept as given, even where the rate differs: 60 stays 60 here while fps()
        // reads 62.
        EXPECT_EQ(root.config_options()["Fps"].value, c.value);
    }
}

TEST_F(RootTest, UnknownOptionThrowsRootError) {
    Root root;
    try {
        root.set_config_options("Speed", "3");
        FAIL() << "no error";
    } catch (const vemo::root_error& e) {
        EXPECT_STREQ(e.what(), "Speed 3: name not exsit");
        EXPECT_STREQ(e.get_file(), "src/VemoRoot");
    }
    // The refused name must not be left behind in the options. count() is used because operator[]
    // would itself add the entry.
    EXPECT_EQ(root.config_options().count("Speed"), 0u);
}

TEST_F(RootTest, SingletonLivesWithRootAndRootCanBeMadeAgain) {
    {
        Root first;
        EXPECT_EQ(Root::singleton(), &first);
    }
    EXPECT_EQ(Root::singleton(), nullptr);
    Root second;
    EXPECT_EQ(Root::singleton(), &second);
    second.destroy();
    second.destroy();  // destroying twice is harmless
}

// Root is made at 500, so the first frame is due at 533. That frame restarts the wait, which makes
// the next one due at 33 + 33 = 66.
TEST_F(RootTest, PacingSleepsOnlyWhileMoreThanThreeMillisecondsRemain) {
    clock.time = 500;
    Root root;
    root.set_fps(30);  // 33 ms
    Recorder rec;
    root.add_frame_listener(&rec);

    struct Step { unsigned long at; bool slept; bool frame; } steps[] = {
        {10, true, false},   // 10 + 3 < 33
        {29, true, false},   // 32 < 33
        {30, false, false},  // due within 3 ms: return at once
        {32, false, false},
        {33, false, true},   // due
        {34, true, false},   // 1 ms after the frame
        {66, false, true},
    };
    for (const auto& s : steps) {
        // The time is set absolutely in each step, so nothing a sleep may add to the clock carries
        // over.
        clock.time = 500 + s.at;
        const size_t sleeps = clock.sleeps.size();
        const size_t calls = rec.calls.size();
        root.render_one_frame();
        EXPECT_EQ(clock.sleeps.size() - sleeps, s.slept ? 1u : 0u) << "at " << s.at;
        EXPECT_EQ(rec.calls.size() - calls, s.frame ? 3u : 0u) << "at " << s.at;
    }
    for (unsigned long ms : clock.sleeps) EXPECT_EQ(ms, 1u);
}

TEST_F(RootTest, NoTwoFramesInOneMillisecond) {
    Root root;  // no frame limit
    Recorder rec;
    root.add_frame_listener(&rec);
    clock.step_per_read = 1;  // the clock ticks while the loop spins
    for (int i = 0; i < 20; ++i) {
        root.render_one_frame();
    }
    ASSERT_EQ(rec.calls.size(), 60u);
    // The started calls sit at indexes 0, 3, 6 and so on. The first is skipped because no frame
    // came before it.
    for (size_t i = 3; i < rec.calls.size(); i += 3) EXPECT_GE(rec.calls[i].since_frame, 1u);
    EXPECT_TRUE(clock.sleeps.empty());
}

// since_event runs from the previous callback phase, since_frame from the previous frame's start.
// The second frame starts at 145: the last phase ended at 125, giving 20, and the last frame began
// at 120, giving 25. All three phases of a frame share one since_frame, and the first frame
// reports 0.
TEST_F(RootTest, EventTimesAcrossPhasesAndFrames) {
    clock.time = 100;
    Root root;
    root.set_fps(50);  // 20 ms
    Recorder rec(&clock);
    rec.advance_in_started = 5;  // the started phase takes 5 ms
    root.add_frame_listener(&rec);

    clock.time = 100 + 20;
    root.render_one_frame();
    clock.time = 100 + 45;
    root.render_one_frame();

    const std::vector<Call> expected = {
        {"started", 0, 0},  {"targets", 5, 0},  {"ended", 0, 0},
        {"started", 20, 25}, {"targets", 5, 25}, {"ended", 0, 25},
    };
    EXPECT_EQ(rec.calls, expected);
}

TEST_F(RootTest, InitialiseRestartsFrameTimes) {
    clock.time = 1000;
    Root root;
    clock.time = 5000;
    root.initialise("game");
    EXPECT_TRUE(root.initialised());
    root.set_fps(10);  // 100 ms: due 100 ms after initialise, not after construction
    Recorder rec;
    root.add_frame_listener(&rec);
    // Counted from construction at 1000, this frame would be long overdue; counted from initialise
    // at 5000, it is 50 ms early.
    clock.time = 5050;
    root.render_one_frame();
    EXPECT_TRUE(rec.calls.empty());
    clock.time = 5100;
    root.render_one_frame();
    EXPECT_EQ(rec.calls.size(), 3u);
}

TEST_F(RootTest, FalseFromAListenerFinishesThePassThenStops) {
    Root root;
    clock.step_per_read = 1;
    Recorder stopper, other;
    stopper.stop_in = "started";
    root.add_frame_listener(&stopper);
    root.add_frame_listener(&other);
    root.start_rendering();
    // One whole frame ran for both listeners, then the loop returned.
    EXPECT_EQ(stopper.calls.size(), 3u);
    // The second listener still gets all three phases, although the first asked to stop in the
    // opening one.
    EXPECT_EQ(other.calls.size(), 3u);

    // It can run again: the end request is cleared first.
    stopper.stop_in = "ended";
    root.start_rendering();
    // A stop in the last phase also lets one frame through: 3 + 3 calls.
    EXPECT_EQ(other.calls.size(), 6u);
}

// Each add makes its own entry: two entries give 2 x 3 = 6 calls a frame, and one removal leaves
// 3, for 9 in total.
TEST_F(RootTest, ListenersAddedTwiceRunTwiceAndAreRemovedOneAtATime) {
    Root root;
    clock.step_per_read = 1;
    Recorder rec;
    root.add_frame_listener(&rec);
    root.add_frame_listener(&rec);
    root.render_one_frame();
    EXPECT_EQ(rec.calls.size(), 6u);
    root.remove_frame_listener(&rec);
    root.render_one_frame();
    EXPECT_EQ(rec.calls.size(), 9u);
    root.remove_frame_listener(&rec);
    root.remove_frame_listener(&rec);  // absent: nothing happens
    root.render_one_frame();
    EXPECT_EQ(rec.calls.size(), 9u);
}

// A listener that removes itself and adds another from inside a callback.
class Self_Remover : public vemo::Frame_Listener {
public:
    // Both are borrowed: the remover deletes neither the root nor the next listener.
    Self_Remover(Root& root, Frame_Listener* next) : root_(root), next_(next) {}
    int started = 0;
    bool frame_started(const Frame_Event&) override {
        ++started;
        root_.remove_frame_listener(this);
        root_.add_frame_listener(next_);
        return true;
    }

private:
    Root& root_;
    Frame_Listener* next_;
};

TEST_F(RootTest, ListenersMayChangeTheListFromInsideACallback) {
    Root root;
    clock.step_per_read = 1;
    Recorder late;
    Self_Remover remover(root, &late);
    root.add_frame_listener(&remover);
    root.render_one_frame();
    // The running phase walks the list as it was; later phases see the change.
    EXPECT_EQ(remover.started, 1);
    // The late listener missed the started phase and got targets and ended; the next full frame
    // brings it to 2 + 3 = 5.
    ASSERT_EQ(late.calls.size(), 2u);
    EXPECT_EQ(late.calls[0].phase, "targets");
    root.render_one_frame();
    EXPECT_EQ(remover.started, 1);
    EXPECT_EQ(late.calls.size(), 5u);
}

TEST_F(RootTest, FramesAreCounted) {
    Root root;
    clock.step_per_read = 1;
    EXPECT_EQ(root.get_next_frame_number(), 0u);
    root.render_one_frame();
    root.render_one_frame();
    EXPECT_EQ(root.get_next_frame_number(), 2u);
}

}  // namespace
