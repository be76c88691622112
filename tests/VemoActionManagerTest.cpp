/*
 * Follows actions through the manager's queues. add_action() starts an action at once but leaves
 * it pending; the next update() files it and steps it. Removed and finished actions are queued,
 * still counted, and deleted at the start of the following update, before anything is stepped.
 * Calls made from a callback during the walk obey the same delays. The probes write their start,
 * their progress as a fraction of their duration and their deletion to a shared log, so tests read
 * the exact order from it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "VemoActionFunc.h"
#include "VemoActionManager.h"
#include "VemoActionMoveBy.h"
#include "VemoActionProbe.h"
#include "VemoActionRepeatForever.h"
#include "VemoActionShow.h"
#include "VemoEntity.h"
#include "VemoTestHelpers.h"

using namespace vemo;
using namespace vemo_test;

namespace {

struct VemoActionManager : ::testing::Test {
    // Must stay declared before the manager: members are destroyed in reverse order, and the
    // manager's destructor deletes probes that still write to this log.
    Log log;
    Action_Manager manager;
    Entity e{"e", "Test_Entity", nullptr};
    Entity other{"other", "Test_Entity", nullptr};
    // The raw pointer goes to add_action(), after which the manager owns the probe and deletes it.
    Logged_Interval* probe(const std::string& name, float duration) { return new Logged_Interval(name, duration, &log); }
};

// Runs a function as the action's callback.
template <class F>
struct Lambda_Callback : function_base2<bool, Entity*, unsigned int> {
    // Keeps its own copy of the function, but what a lambda captured by reference must still
    // outlive the calls.
    explicit Lambda_Callback(F f) : f_(f) {}
    bool operator()(Entity* e, unsigned int d) override {
        f_(e, d);
        return true;
    }
    F f_;
};
// Deduces the type of the lambda, which has no name that could be written out.
template <class F>
Lambda_Callback<F> make_callback(F f) {
    return Lambda_Callback<F>(f);
}

}  // namespace

TEST_F(VemoActionManager, IdsIncreaseAcrossManagers) {
    Action_Manager second;
    Action* a = probe("a", 1);
    Action* b = probe("b", 1);
    Action* c = probe("c", 1);
    manager.add_action(a, &e, false);
    // The second manager's action takes the tag between the other two, which shows that one
    // counter serves them all.
    second.add_action(b, &e, false);
    manager.add_action(c, &e, false);
    EXPECT_GT(a->get_tag(), 0);
    EXPECT_EQ(b->get_tag(), a->get_tag() + 1);
    EXPECT_EQ(c->get_tag(), a->get_tag() + 2);
}

TEST_F(VemoActionManager, FiledOnlyAtNextUpdate) {
    Logged_Interval* a = probe("a", 1.0f);
    manager.add_action(a, &e, false);
    EXPECT_EQ(log, (Log{"a start"}));  // started inside add_action
    EXPECT_EQ(a->target(), &e);
    EXPECT_EQ(scene_error_of([&] { manager.get_action(a->get_tag()); }), "action not find");
    EXPECT_EQ(manager.number_of_actions(&e), 0);
    manager.remove_action(a->get_tag());  // not filed: ignored
    manager.pause_target(&e);              // not filed: not paused
    EXPECT_FALSE(a->is_pause());
    // Filing and the first step happen in the same update, so the action loses no time: 0.5 of 1.0
    // second.
    manager.update(0.5f);
    EXPECT_EQ(manager.get_action(a->get_tag()), a);
    EXPECT_EQ(manager.number_of_actions(&e), 1);
    EXPECT_EQ(manager.number_of_actions(&other), 0);
    EXPECT_EQ(log, (Log{"a start", "a 0.5"}));
}

TEST_F(VemoActionManager, FinishedActionDeletedOneUpdateLater) {
    Logged_Interval* a = probe("a", 1.0f);
    manager.add_action(a, &e, false);
    // Kept apart because the action is deleted below, and its tag could not be read from it then.
    const int id = a->get_tag();
    // Quarters are exact in binary, so the fourth step reaches exactly 1.
    for (int i = 0; i < 4; ++i) manager.update(0.25f);
    EXPECT_EQ(log, (Log{"a start", "a 0.25", "a 0.5", "a 0.75", "a 1"}));
    manager.update(0.25f);  // found done, queued, still filed
    EXPECT_EQ(manager.get_action(id), a);
    EXPECT_EQ(manager.number_of_actions(&e), 1);
    // Still the start and four steps: the update that finds an action done does not step it again.
    EXPECT_EQ(log.size(), 5u);
    manager.update(0.25f);  // deleted at the start of this one
    EXPECT_EQ(log.back(), "a deleted");
    EXPECT_EQ(scene_error_of([&] { manager.get_action(id); }), "action not find");
    EXPECT_EQ(manager.number_of_actions(&e), 0);
}

TEST_F(VemoActionManager, RemovalIsQueuedOnce) {
    Logged_Interval* a = probe("a", 10.0f);
    manager.add_action(a, &e, false);
    manager.update(1.0f);
    manager.remove_action(a->get_tag());
    manager.remove_action(a->get_tag());
    // Asks a third time for the same action, now by entity. A second entry in the queue would
    // delete it twice.
    manager.remove_all_action(&e);
    EXPECT_EQ(manager.number_of_actions(&e), 1);  // counted until the next update
    manager.update(1.0f);
    // 1 second of 10 is 0.1. There is no second step, since the deletion comes before the walk.
    EXPECT_EQ(log, (Log{"a start", "a 0.1", "a deleted"}));
    EXPECT_EQ(manager.number_of_actions(&e), 0);
    manager.remove_action(12345678);  // unknown id: ignored
}

TEST_F(VemoActionManager, PausedActionsStartButDoNotStep) {
    Logged_Interval* a = probe("a", 1.0f);
    Logged_Interval* b = probe("b", 1.0f);
    manager.add_action(a, &e, true);
    manager.add_action(b, &other, false);
    manager.update(0.5f);
    EXPECT_EQ(log, (Log{"a start", "b start", "b 0.5"}));
    manager.pause_target(&other);
    manager.resume_targer(&e);
    log.clear();
    manager.update(0.25f);
    // Time spent paused is not made up: the first half second is missing, otherwise this would
    // read 0.75.
    EXPECT_EQ(log, (Log{"a 0.25"}));

    // A paused action that is done is still collected.
    e.set_visible(false);
    manager.add_action(new Action_Show, &e, true);
    EXPECT_TRUE(e.visible());  // an instant added paused still acts
    // Files the show beside a, hence a count of 2. Zero time keeps a from finishing, so only the
    // show can go.
    manager.update(0.0f);
    EXPECT_EQ(manager.number_of_actions(&e), 2);
    manager.update(0.0f);
    manager.update(0.0f);
    EXPECT_EQ(manager.number_of_actions(&e), 1);
}

TEST_F(VemoActionManager, StepsInOrderAdded) {
    // The names are out of alphabetical order and the targets alternate, so neither sorting by
    // name nor grouping by entity would give the expected log.
    manager.add_action(probe("x", 1.0f), &e, false);
    manager.add_action(probe("a", 1.0f), &other, false);
    manager.add_action(probe("m", 1.0f), &e, false);
    log.clear();
    manager.update(0.5f);
    EXPECT_EQ(log, (Log{"x 0.5", "a 0.5", "m 0.5"}));
}

// The callbacks below run from a repeat's step, so they fire inside the walk;
// they act once, when armed.
TEST_F(VemoActionManager, AddedInsideWalkIsStartedNowAndSteppedNextUpdate) {
    bool armed = false;
    Logged_Interval* later = probe("later", 1.0f);
    auto callback = make_callback([&](Entity* target, unsigned int) {
        if (!armed) return;
        // Disarmed before acting, since the repeat calls this again at each later step and the
        // probe may be added only once.
        armed = false;
        manager.add_action(later, target, false);
    });
    // The action holds the address of the callback, which must therefore live as long as updates
    // can reach it.
    manager.add_action(new Action_Repeat_Forever(new Action_Func(&callback, 0)), &e, false);
    // Files the repeat and runs it once while unarmed, so the next update starts with the repeat
    // already in the walk.
    manager.update(0.0f);
    armed = true;
    manager.update(0.5f);
    EXPECT_EQ(log, (Log{"later start"}));
    // Only the repeat is filed; the new action waits for the next update.
    EXPECT_EQ(manager.number_of_actions(&e), 1);
    manager.update(0.5f);
    EXPECT_EQ(log, (Log{"later start", "later 0.5"}));
    EXPECT_EQ(manager.number_of_actions(&e), 2);
    manager.remove_all_action(&e);
}

TEST_F(VemoActionManager, RemovedLaterInWalkIsStillStepped) {
    bool armed = false;
    Logged_Interval* second = probe("second", 10.0f);
    auto callback = make_callback([&](Entity*, unsigned int) {
        if (!armed) return;
        armed = false;
        manager.remove_action(second->get_tag());
    });
    Logged_Interval* first = probe("first", 10.0f);
    manager.add_action(first, &e, false);
    // Added between the two probes, so the removal comes after first was stepped and before second
    // is.
    manager.add_action(new Action_Repeat_Forever(new Action_Func(&callback, 0)), &e, false);
    manager.add_action(second, &e, false);
    manager.update(0.0f);
    log.clear();
    armed = true;
    manager.update(1.0f);
    // The removal only queues, so the walk still reaches second.
    EXPECT_EQ(log, (Log{"first 0.1", "second 0.1"}));
    log.clear();
    manager.update(1.0f);
    EXPECT_EQ(log, (Log{"second deleted", "first 0.2"}));
    manager.remove_all_action(&e);
}

TEST_F(VemoActionManager, DestructionDeletesFiledAndPendingOnce) {
    {
        Action_Manager local;
        local.add_action(probe("filed", 1.0f), &e, false);
        // Runs past the duration of 1 second, so the next update finds the action done.
        local.update(2.0f);
        local.update(0.0f);  // queued for removal, still filed
        // No update follows, so this one is never filed and the destructor has to find it among
        // the pending ones.
        local.add_action(probe("pending", 1.0f), &e, false);
        log.clear();
    }
    // The first action is both filed and queued for removal, yet it is deleted only once.
    EXPECT_EQ(log, (Log{"filed deleted", "pending deleted"}));
}

// The per-entity calls reach exactly the entity's filed actions, in id order,
// whatever other entities hold, and the index behind them follows removals.
TEST_F(VemoActionManager, PerEntityCallsReachOnlyTheirEntitysFiledActions) {
    Entity third{"third", "Test_Entity", nullptr};
    Logged_Interval* a1 = probe("a1", 10.0f);
    Logged_Interval* b1 = probe("b1", 10.0f);
    Logged_Interval* a2 = probe("a2", 10.0f);
    Logged_Interval* c1 = probe("c1", 10.0f);
    Logged_Interval* a3 = probe("a3", 10.0f);
    manager.add_action(a1, &e, false);
    manager.add_action(b1, &other, false);
    manager.add_action(a2, &e, false);
    manager.add_action(c1, &third, false);
    manager.add_action(a3, &e, false);
    manager.update(0.0f);
    EXPECT_EQ(manager.number_of_actions(&e), 3);
    EXPECT_EQ(manager.number_of_actions(&other), 1);

    a2->stop();  // a stopped action has no target: no longer e's
    // The count drops at once, without an update, because stop() takes the action out from under
    // its entity and puts it under null.
    EXPECT_EQ(manager.number_of_actions(&e), 2);
    EXPECT_EQ(manager.number_of_actions(nullptr), 1);
    manager.pause_target(&e);
    EXPECT_TRUE(a1->is_pause());
    EXPECT_FALSE(a2->is_pause());
    EXPECT_FALSE(b1->is_pause());
    manager.resume_targer(&e);
    EXPECT_FALSE(a3->is_pause());

    log.clear();
    manager.remove_all_action(&e);
    manager.remove_all_action(&third);
    manager.remove_all_action(nullptr);  // the stopped one
    manager.update(0.0f);
    // Deletions follow the order of the removal calls, not the ids: a2 goes last although it was
    // added before c1 and a3. Then the one left, b1, is stepped by 0.
    EXPECT_EQ(log, (Log{"a1 deleted", "a3 deleted", "c1 deleted", "a2 deleted", "b1 0"}));
    EXPECT_EQ(manager.number_of_actions(&e), 0);
    EXPECT_EQ(manager.number_of_actions(&third), 0);
    EXPECT_EQ(manager.number_of_actions(&other), 1);

    // Filed again after its earlier actions went.
    Logged_Interval* a4 = probe("a4", 10.0f);
    // The entity had no actions left, so its place in the index has to be built anew.
    manager.add_action(a4, &e, false);
    manager.update(0.0f);
    EXPECT_EQ(manager.number_of_actions(&e), 1);
    log.clear();
    manager.remove_all_action(&e);
    manager.update(0.0f);
    EXPECT_EQ(log, (Log{"a4 deleted", "b1 0"}));
}

// A scene's teardown: every entity removes its own actions.
TEST_F(VemoActionManager, EveryEntityRemovingItsActionsLeavesNone) {
    std::vector<std::unique_ptr<Entity>> entities;
    for (int i = 0; i < 2000; ++i) {
        // Each entity has its own allocation, so the addresses held as targets stay valid while
        // the vector grows.
        entities.emplace_back(new Entity("e", "Test_Entity", nullptr));
        manager.add_action(new Action_Move_By(10.0f, Point(1, 1)), entities.back().get(), false);
        manager.add_action(new Action_Move_By(10.0f, Point(1, 1)), entities.back().get(), false);
    }
    manager.update(0.0f);
    // Removing only the even ones first shows that their neighbours keep both actions.
    for (std::size_t i = 0; i < entities.size(); i += 2) manager.remove_all_action(entities[i].get());
    manager.update(0.0f);
    for (std::size_t i = 0; i < entities.size(); ++i) {
        // ASSERT stops at the first wrong entity instead of reporting up to 2000 of them.
        ASSERT_EQ(manager.number_of_actions(entities[i].get()), i % 2 ? 2 : 0) << i;
    }
    // Half of these entities have nothing left, and for them the call must do nothing.
    for (auto& entity : entities) manager.remove_all_action(entity.get());
    // Deletes the actions while their entities still exist; the local vector goes before the
    // fixture's manager does.
    manager.update(0.0f);
    for (auto& entity : entities) ASSERT_EQ(manager.number_of_actions(entity.get()), 0);
}
