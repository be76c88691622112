/*
 * Checks that a repeating action restarts its inner action once that one is done, does not become
 * done by itself, and passes time through nested repeats and sequences. Entities and logs are
 * declared ahead of the actions that use them, so the actions are destroyed first.
 */
#include <gtest/gtest.h>

#include "VemoActionProbe.h"
#include "VemoActionRepeatForever.h"
#include "VemoActionSequence.h"
#include "VemoActionToggleVisibility.h"
#include "VemoEntity.h"

using namespace vemo;
using namespace vemo_test;

TEST(VemoActionRepeatForever, RestartDropsTheOvershoot) {
    Log log;
    Entity e("e", "Test_Entity", nullptr);
    Action_Repeat_Forever repeat(new Logged_Interval("a", 1.0f, &log));
    repeat.start_with_target(&e);
    EXPECT_EQ(repeat.target(), &e);
    repeat.step(0.7f);
    repeat.step(0.7f);  // done: stopped and started again at once
    repeat.step(0.7f);  // from elapsed 0.7, not 1.1
    EXPECT_EQ(log, (Log{"a start", "a 0.7", "a 1", "a stop", "a start", "a 0.7"}));
    EXPECT_FALSE(repeat.is_done());
    for (int i = 0; i < 100; ++i) repeat.step(0.9f);
    EXPECT_FALSE(repeat.is_done());
    repeat.stop();
    EXPECT_TRUE(repeat.is_done());
    EXPECT_EQ(repeat.target(), nullptr);
}

TEST(VemoActionRepeatForever, InstantInnerActsEveryFrame) {
    Entity e("e", "Test_Entity", nullptr);
    Action_Repeat_Forever blink(new Action_Toggle_Visibility);
    blink.start_with_target(&e);
    EXPECT_FALSE(e.visible());
    // The toggle already ran once at the start. A step finds the inner action done and starts it
    // again, which flips the visibility once more.
    blink.step(0.016f);
    EXPECT_TRUE(e.visible());
    blink.step(0.016f);
    EXPECT_FALSE(e.visible());
}

TEST(VemoActionRepeatForever, RepeatsSequencesAndNests) {
    Log log;
    Entity e("e", "Test_Entity", nullptr);
    {
        Action_Repeat_Forever outer(new Action_Repeat_Forever(new Action_Sequence(
            new Logged_Interval("a", 1.0f, &log), new Logged_Interval("b", 1.0f, &log), static_cast<Action*>(nullptr))));
        outer.start_with_target(&e);
        outer.step(1.5f);
        outer.step(1.0f);  // the sequence ends and begins again
        outer.step(0.5f);
        // The second step reaches 2.5 s of a 2 s sequence: b gets its final 1, then both halves
        // are stopped. The handover had already stopped a, so it logs a second stop. The new a
        // starts only with the next step.
        EXPECT_EQ(log, (Log{"a start", "a 1", "a stop", "b start", "b 0.5", "b 1", "a stop", "b stop", "a start",
                            "a 0.5"}));
        log.clear();
        EXPECT_EQ(outer.get_speed(), 1.0f);
    }
    EXPECT_EQ(log, (Log{"a deleted", "b deleted"}));
}
