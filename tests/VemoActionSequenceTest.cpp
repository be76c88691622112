/*
 * Checks how a sequence turns one running time into local times for its actions: a list is folded
 * into nested pairs, and each pair maps its own t onto the half that is due. The tests drive the
 * sequence with step and read the order of starts, updates and stops from the log, or the effect
 * from the entity. A half is started only when its time comes, so it sees what the half before it
 * left behind.
 */
#include <gtest/gtest.h>

#include "VemoActionHide.h"
#include "VemoActionMoveBy.h"
#include "VemoActionSequence.h"
#include "VemoActionSequencePair.h"
#include "VemoActionShow.h"
#include "VemoActionProbe.h"
#include "VemoEntity.h"

using namespace vemo;
using namespace vemo_test;

namespace {

struct VemoActionSequence : ::testing::Test {
    Entity e{"e", "Test_Entity", nullptr};
    Log log;
    // The probe is handed to a sequence, which deletes it. The log is a fixture member, so it
    // outlives sequences that are local to a test body.
    Logged_Interval* probe(const std::string& name, float duration) { return new Logged_Interval(name, duration, &log); }
};

}  // namespace

TEST_F(VemoActionSequence, HalvesRunInTurn) {
    Action_Sequence seq(probe("a", 1.0f), probe("b", 2.0f), static_cast<Action*>(nullptr));
    EXPECT_FLOAT_EQ(seq.duration(), 3.0f);
    auto* pair = dynamic_cast<Action_Sequence_Pair*>(seq.inner());
    ASSERT_NE(pair, nullptr);
    seq.start_with_target(&e);
    // The split is the first half's share of the whole time: 1 s of 3 s.
    EXPECT_FLOAT_EQ(pair->split(), 1.0f / 3.0f);
    EXPECT_TRUE(log.empty());  // neither half starts before its time

    // 0.75 s of 3 s is t = 0.25, and 0.25 / (1/3) gives the first half its 0.75.
    seq.step(0.75f);  // t = 0.25: first half at 0.75
    EXPECT_EQ(log, (Log{"a start", "a 0.75"}));
    log.clear();
    // 1.5 s of 3 s is t = 0.5, so the second half gets (0.5 - 1/3) / (2/3) = 0.25.
    seq.step(0.75f);  // t = 0.5: the first half is finished, the second at 0.25
    EXPECT_EQ(log, (Log{"a 1", "a stop", "b start", "b 0.25"}));
    log.clear();
    // Elapsed time becomes 3.5 s and t is held at 1. Reaching the end doesn't stop the second
    // half; that takes a call to stop, so no "b stop" is logged.
    seq.step(2.0f);
    EXPECT_EQ(log, (Log{"b 1"}));
    EXPECT_TRUE(seq.is_done());
}

TEST_F(VemoActionSequence, StepOverWholeFirstHalf) {
    Action_Sequence seq(probe("a", 1.0f), probe("b", 1.0f), static_cast<Action*>(nullptr));
    seq.start_with_target(&e);
    // One step lands at t = 0.75, beyond the split at 0.5. The first action was never updated in
    // its own half, so it is started, brought to 1 and stopped before the second one begins.
    seq.step(1.5f);
    EXPECT_EQ(log, (Log{"a start", "a 1", "a stop", "b start", "b 0.5"}));
}

TEST_F(VemoActionSequence, ListsNestOnTheLeft) {
    Logged_Interval *a1 = probe("a1", 1.0f), *a2 = probe("a2", 1.0f), *a3 = probe("a3", 2.0f);
    Action_Sequence seq(a1, a2, a3, static_cast<Action*>(nullptr));
    auto* outer = dynamic_cast<Action_Sequence_Pair*>(seq.inner());
    ASSERT_NE(outer, nullptr);
    auto* inner = dynamic_cast<Action_Sequence_Pair*>(outer->first());
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->first(), a1);
    EXPECT_EQ(inner->second(), a2);
    EXPECT_EQ(outer->second(), a3);
    seq.start_with_target(&e);
    EXPECT_FLOAT_EQ(outer->split(), 0.5f);
    // 1.5 s of 4 s is t = 0.375, which is 0.75 within the inner pair; a2 then gets (0.75 - 0.5) /
    // 0.5 = 0.5.
    seq.step(1.5f);  // the inner pair starts when its half comes
    EXPECT_FLOAT_EQ(inner->split(), 0.5f);
    // The end of the first half stops the inner pair as a whole, so a1 logs a second stop before
    // a3 starts.
    seq.step(2.5f);
    EXPECT_EQ(log, (Log{"a1 start", "a1 1", "a1 stop", "a2 start", "a2 0.5", "a2 1", "a1 stop", "a2 stop",
                        "a3 start", "a3 1"}));
}

TEST_F(VemoActionSequence, SingleActionIsTheInnerAction) {
    Logged_Interval* only = probe("only", 2.0f);
    Action_Sequence seq(only, static_cast<Action*>(nullptr));
    // With one action no pair is built, so code that casts inner() to a pair must allow for a null
    // result.
    EXPECT_EQ(seq.inner(), only);
    EXPECT_EQ(seq.duration(), 2.0f);
    seq.start_with_target(&e);
    seq.step(1.0f);
    EXPECT_EQ(log, (Log{"only start", "only 0.5"}));
}

TEST_F(VemoActionSequence, SecondHalfReadsWhereFirstLeftOff) {
    e.set_visible(false);
    e.set_position(Point(0, 0));
    Action_Sequence seq(new Action_Show, new Action_Move_By(1.0f, Point(10, 0)), new Action_Move_By(1.0f, Point(0, 10)),
                        static_cast<Action*>(nullptr));
    seq.start_with_target(&e);
    EXPECT_FALSE(e.visible());
    seq.step(0.5f);  // the show runs and the first move starts at its local time
    EXPECT_TRUE(e.visible());
    EXPECT_FLOAT_EQ(e.position().x, 5.0f);
    // The second move takes its start position when its half begins, at (10, 0). Had it read the
    // position when the sequence started, x would fall back to 0 here.
    seq.step(1.0f);
    EXPECT_FLOAT_EQ(e.position().x, 10.0f);
    EXPECT_FLOAT_EQ(e.position().y, 5.0f);
    seq.step(1.0f);
    EXPECT_FLOAT_EQ(e.position().y, 10.0f);
    EXPECT_TRUE(seq.is_done());
}

TEST_F(VemoActionSequence, OnlyInstantsAllActInOrderOnFirstStep) {
    // A sequence of instants has no duration, so both 0/0 and 0.016/0 must count as finished and
    // run all three at once.
    for (float dt : {0.0f, 0.016f}) {
        log.clear();
        Action_Sequence seq(new Logged_Instant("i1", &log), new Logged_Instant("i2", &log),
                            new Logged_Instant("i3", &log), static_cast<Action*>(nullptr));
        EXPECT_EQ(seq.duration(), 0.0f);
        seq.start_with_target(&e);
        EXPECT_TRUE(log.empty());
        seq.step(dt);
        EXPECT_EQ(log, (Log{"i1 start", "i2 start", "i3 start"})) << dt;
        EXPECT_TRUE(seq.is_done());
    }
    // The effect, with real instants: shown then hidden, in that order.
    e.set_visible(true);
    // The entity is visible beforehand, so only the last hide, run after the show, can leave it
    // hidden.
    Action_Sequence blink(new Action_Hide, new Action_Show, new Action_Hide, static_cast<Action*>(nullptr));
    blink.start_with_target(&e);
    blink.step(0.0f);
    EXPECT_FALSE(e.visible());
}

TEST_F(VemoActionSequence, GoingBackFinishesSecondAndRestartsFirst) {
    Action_Sequence seq(probe("a", 1.0f), probe("b", 1.0f), static_cast<Action*>(nullptr));
    seq.start_with_target(&e);
    seq.step(1.5f);
    log.clear();
    // Elapsed time goes from 1.5 s back to 0.5 s, so t = 0.25 lies before the split. The second
    // action is finished at 1, not rewound, and the first starts afresh at 0.25 / 0.5 = 0.5.
    seq.step(-1.0f);
    EXPECT_EQ(log, (Log{"b 1", "b stop", "a start", "a 0.5"}));
}

TEST_F(VemoActionSequence, StopStopsHalvesAndDeletionDeletesAll) {
    {
        Action_Sequence seq(probe("a", 1.0f), probe("b", 1.0f), probe("c", 1.0f), static_cast<Action*>(nullptr));
        seq.start_with_target(&e);
        seq.step(0.5f);
        log.clear();
        seq.stop();
        EXPECT_TRUE(seq.is_done());
        EXPECT_EQ(seq.target(), nullptr);
        // Only a was running, yet stop reaches all three, so stop has to work on an action that
        // was never started.
        EXPECT_EQ(log, (Log{"a stop", "b stop", "c stop"}));
        log.clear();
    }
    EXPECT_EQ(log, (Log{"a deleted", "b deleted", "c deleted"}));
}
