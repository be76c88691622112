/*
 * Checks that a spawn runs its actions side by side and lasts as long as the longest one. A list
 * becomes nested pairs whose halves must be equally long, so the shorter half is wrapped in a
 * sequence that ends in a delay. Both halves are then driven with the same t, and the wrapper
 * turns it back into the short action's own time.
 */
#include <gtest/gtest.h>

#include "VemoActionDelay.h"
#include "VemoActionMoveBy.h"
#include "VemoActionProbe.h"
#include "VemoActionScaleBy.h"
#include "VemoActionSequence.h"
#include "VemoActionSpawn.h"
#include "VemoActionSpawnPair.h"
#include "VemoEntity.h"

using namespace vemo;
using namespace vemo_test;

namespace {

struct VemoActionSpawn : ::testing::Test {
    Entity e{"e", "Test_Entity", nullptr};
    Log log;
    Logged_Interval* probe(const std::string& name, float duration) { return new Logged_Interval(name, duration, &log); }
};

}  // namespace

TEST_F(VemoActionSpawn, ShorterHalfIsPaddedWithDelay) {
    Logged_Interval *a = probe("a", 1.0f), *b = probe("b", 3.0f);
    Action_Spawn spawn(a, b, static_cast<Action*>(nullptr));
    EXPECT_FLOAT_EQ(spawn.duration(), 3.0f);
    auto* pair = dynamic_cast<Action_Spawn_Pair*>(spawn.inner());
    ASSERT_NE(pair, nullptr);
    // The 1 s action sits in a 3 s sequence, so 2 s of delay follow it.
    auto* padded = dynamic_cast<Action_Sequence*>(pair->first());
    ASSERT_NE(padded, nullptr);
    EXPECT_FLOAT_EQ(padded->duration(), 3.0f);
    EXPECT_EQ(pair->second(), b);

    spawn.start_with_target(&e);
    spawn.step(0.5f);
    spawn.step(1.0f);
    spawn.step(1.5f);
    // a sees 0.5, then finishes inside its padded half; b runs over all three seconds.
    EXPECT_EQ(log, (Log{"b start", "a start", "a 0.5", "b 0.166667", "a 1", "a stop", "b 0.5", "b 1"}));
    EXPECT_TRUE(spawn.is_done());
}

TEST_F(VemoActionSpawn, LongerFirstPadsSecondAndEqualIsLeftAlone) {
    Logged_Interval *a = probe("a", 2.0f), *b = probe("b", 1.0f);
    Action_Spawn longer_first(a, b, static_cast<Action*>(nullptr));
    auto* pair = dynamic_cast<Action_Spawn_Pair*>(longer_first.inner());
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->first(), a);
    EXPECT_NE(dynamic_cast<Action_Sequence*>(pair->second()), nullptr);

    Logged_Interval *c = probe("c", 1.0f), *d = probe("d", 1.0f);
    Action_Spawn equal(c, d, static_cast<Action*>(nullptr));
    auto* equal_pair = dynamic_cast<Action_Spawn_Pair*>(equal.inner());
    ASSERT_NE(equal_pair, nullptr);
    // With equal durations the pair holds the very actions passed in, without a sequence around
    // either.
    EXPECT_EQ(equal_pair->first(), c);
    EXPECT_EQ(equal_pair->second(), d);
    EXPECT_FLOAT_EQ(equal.duration(), 1.0f);
}

TEST_F(VemoActionSpawn, MoveAndScaleTogether) {
    Action_Spawn spawn(new Action_Move_By(1.0f, Point(10, 0)), new Action_Scale_By(2.0f, 1.0f, 1.0f),
                       new Action_Delay(0.5f), static_cast<Action*>(nullptr));
    EXPECT_FLOAT_EQ(spawn.duration(), 2.0f);
    spawn.start_with_target(&e);
    // Halfway through 2 s the move has used up its own second and the scale has added half of its
    // amount: 1 + 0.5 * 1 = 1.5. The move then holds x at 10 through its padding.
    spawn.step(1.0f);
    EXPECT_FLOAT_EQ(e.position().x, 10.0f);
    EXPECT_FLOAT_EQ(e.scale().width, 1.5f);
    spawn.step(1.0f);
    EXPECT_FLOAT_EQ(e.position().x, 10.0f);
    EXPECT_FLOAT_EQ(e.scale().width, 2.0f);
    EXPECT_TRUE(spawn.is_done());
}

TEST_F(VemoActionSpawn, StopReachesEveryAction) {
    Action_Spawn spawn(probe("a", 1.0f), probe("b", 1.0f), static_cast<Action*>(nullptr));
    spawn.start_with_target(&e);
    // Both actions have logged their start by now, since neither is padded; clearing leaves only
    // what stop adds.
    log.clear();
    spawn.stop();
    EXPECT_EQ(log, (Log{"a stop", "b stop"}));
    EXPECT_TRUE(spawn.is_done());
    EXPECT_EQ(spawn.target(), nullptr);
}
