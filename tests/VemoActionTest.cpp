/*
 * Checks the action classes one at a time against an entity: the start, step, stop protocol, the
 * mapping of elapsed time to t, and the effect that movement, scaling, fading, rotation and
 * instant actions have. An interval action reads its starting state in start_with_target, then
 * step adds time and calls update with a fraction of the duration. Some tests call update directly
 * to pick a t without touching the elapsed time. Instant actions do their work in
 * start_with_target.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "VemoActionDelay.h"
#include "VemoActionFadeIn.h"
#include "VemoActionFadeOut.h"
#include "VemoActionFunc.h"
#include "VemoActionHide.h"
#include "VemoActionMoveBy.h"
#include "VemoActionMoveTo.h"
#include "VemoActionPlace.h"
#include "VemoActionRorateBy.h"
#include "VemoActionRorateTo.h"
#include "VemoActionScaleBy.h"
#include "VemoActionScaleTo.h"
#include "VemoActionShow.h"
#include "VemoActionToggleVisibility.h"
#include "VemoEntity.h"

using namespace vemo;

namespace {

const float pi = 3.14159265358979f;

// An interval action that records every t it is updated with.
struct Probe : Action_Interval {
    // The probe overrides only update, so the recorded values show the base class's time keeping
    // alone.
    explicit Probe(float d) : Action_Interval(d) {}
    void update(float t) override { ts.push_back(t); }
    std::vector<float> ts;
};

struct VemoAction : ::testing::Test {
    Entity e{"e", "Test_Entity", nullptr};
};

}  // namespace

TEST_F(VemoAction, BaseActionProtocol) {
    Action a;
    EXPECT_EQ(a.get_tag(), 0);
    EXPECT_EQ(a.target(), nullptr);
    // An action that has not been started counts as done.
    EXPECT_TRUE(a.is_done());
    a.start_with_target(&e);
    EXPECT_EQ(a.target(), &e);
    // The base action accepts a speed, but get_speed still answers 1.
    a.set_speed(3.0f);
    EXPECT_EQ(a.get_speed(), 1.0f);
    a.pause();
    EXPECT_TRUE(a.is_pause());
    a.resume();
    EXPECT_FALSE(a.is_pause());
    a.stop();
    EXPECT_EQ(a.target(), nullptr);
}

TEST_F(VemoAction, IntervalTimeKeeping) {
    Probe p(1.0f);
    p.start_with_target(&e);
    // Quarters and halves are exact in binary, so the sum reaches exactly 1 and the recorded
    // values can be compared without a tolerance.
    p.step(0.25f);
    p.step(0.5f);
    EXPECT_FALSE(p.is_done());
    p.step(0.25f);  // elapsed exactly the duration
    EXPECT_TRUE(p.is_done());
    p.step(0.5f);  // past the end: held at 1
    EXPECT_EQ(p.ts, (std::vector<float>{0.25f, 0.75f, 1.0f, 1.0f}));
}

TEST_F(VemoAction, ZeroDurationUpdatesWithOne) {
    for (float dt : {0.0f, 0.1f}) {
        Probe p(0.0f);
        p.start_with_target(&e);
        // Nothing is left to run after the start, so the action is done before its first step,
        // which still has to deliver the final t of 1.
        EXPECT_TRUE(p.is_done());
        p.step(dt);  // 0/0 and x/0 both finish
        EXPECT_EQ(p.ts, (std::vector<float>{1.0f})) << dt;
    }
}

TEST_F(VemoAction, SpeedScalesTimeButGetSpeedStaysOne) {
    Probe fast(1.0f);
    fast.set_speed(2.0f);
    EXPECT_EQ(fast.get_speed(), 1.0f);
    EXPECT_EQ(fast.speed(), 2.0f);
    fast.start_with_target(&e);
    // Each step counts double, so two steps of 0.25 s fill the 1 s duration. speed() gives the
    // factor that was set.
    fast.step(0.25f);
    fast.step(0.25f);
    EXPECT_TRUE(fast.is_done());
    EXPECT_EQ(fast.ts.back(), 1.0f);

    Probe frozen(1.0f);
    frozen.set_speed(0.0f);
    frozen.start_with_target(&e);
    // At speed 0 the steps add nothing, so t stays at 0 and the action can't end by itself; stop
    // ends it.
    for (int i = 0; i < 10; ++i) frozen.step(1.0f);
    EXPECT_FALSE(frozen.is_done());
    EXPECT_EQ(frozen.ts.back(), 0.0f);
    frozen.stop();
    EXPECT_TRUE(frozen.is_done());
    EXPECT_EQ(frozen.target(), nullptr);
}

TEST_F(VemoAction, NegativeStepsAreNotClamped) {
    Probe p(1.0f);
    p.start_with_target(&e);
    p.step(0.5f);
    p.step(-0.75f);
    // Only the upper end is held: 0.5 - 0.75 reaches update as -0.25, so an update must cope with
    // a t below 0.
    EXPECT_EQ(p.ts, (std::vector<float>{0.5f, -0.25f}));
}

TEST_F(VemoAction, RestartAfterStopRunsFromZero) {
    Probe p(1.0f);
    p.start_with_target(&e);
    p.step(0.5f);
    p.stop();
    EXPECT_TRUE(p.is_done());
    // A new start resets the elapsed time; otherwise the next step would give 0.75 instead of
    // 0.25.
    p.start_with_target(&e);
    EXPECT_FALSE(p.is_done());
    EXPECT_EQ(p.target(), &e);
    p.step(0.25f);
    EXPECT_EQ(p.ts.back(), 0.25f);
}

TEST_F(VemoAction, MovesReadStartAtStart) {
    e.set_position(Point(10, 10));
    Action_Move_By by(1.0f, Point(5, -5));
    Action_Move_To to(1.0f, Point(0, 0));
    e.set_position(Point(10, 10));
    by.start_with_target(&e);
    by.step(0.5f);
    // Half of the offset (5, -5) is added to the start (10, 10). The next step overshoots to 1.25
    // s and is held at the full offset, giving (15, 5).
    EXPECT_FLOAT_EQ(e.position().x, 12.5f);
    EXPECT_FLOAT_EQ(e.position().y, 7.5f);
    by.step(0.75f);
    EXPECT_FLOAT_EQ(e.position().x, 15.0f);
    EXPECT_FLOAT_EQ(e.position().y, 5.0f);

    to.start_with_target(&e);  // from (15, 5), built when the entity was elsewhere
    to.step(0.5f);
    EXPECT_FLOAT_EQ(e.position().x, 7.5f);
    EXPECT_FLOAT_EQ(e.position().y, 2.5f);
    to.step(0.5f);
    EXPECT_FLOAT_EQ(e.position().x, 0.0f);
    EXPECT_FLOAT_EQ(e.position().y, 0.0f);
}

TEST_F(VemoAction, ScalesAddAmountsOrReachFactors) {
    Action_Scale_By by(1.0f, 2.0f, 2.0f);
    by.start_with_target(&e);
    by.step(1.0f);
    // The amount is added, 1 + 2 = 3; a factor would have given 2.
    EXPECT_FLOAT_EQ(e.scale().width, 3.0f);
    EXPECT_FLOAT_EQ(e.scale().height, 3.0f);

    Action_Scale_To to(2.0f, 1.0f, 0.0f);
    to.start_with_target(&e);
    to.step(1.0f);
    // The target factors are reached from the current scale, here 3: halfway to 1 is 2, and
    // halfway to 0 is 1.5. The form with one factor uses it for both axes.
    EXPECT_FLOAT_EQ(e.scale().width, 2.0f);
    EXPECT_FLOAT_EQ(e.scale().height, 1.5f);
    Action_Scale_To uniform(1.0f, 0.5f);
    uniform.start_with_target(&e);
    uniform.step(1.0f);
    EXPECT_FLOAT_EQ(e.scale().width, 0.5f);
    EXPECT_FLOAT_EQ(e.scale().height, 0.5f);
}

TEST_F(VemoAction, FadesSetAlphaOfAllCorners) {
    // The alpha of 77 must leave no trace: the fades set alpha from t alone. For the same reason
    // the entity needs no reset between cases, while red, green and blue must survive them.
    e.set_color(Color_Rect(Color(10, 20, 30, 77)));
    struct Case {
        bool fade_in;
        float t;
        int alpha;
    };
    // Fractions are cut off, not rounded: 0.5 * 255 = 127.5 gives 127, and 0.999 * 255 = 254.7
    // gives 254.
    for (const Case& c : {Case{false, 0.5f, 127}, Case{true, 0.999f, 254}, Case{true, 1.0f, 255},
                          Case{true, 0.0f, 0}, Case{false, 1.0f, 0}}) {
        Action_Fade_In in(1.0f);
        Action_Fade_Out out(1.0f);
        Action_Interval& fade = c.fade_in ? static_cast<Action_Interval&>(in) : out;
        fade.start_with_target(&e);
        fade.update(c.t);
        const Color_Rect r = e.color();
        for (const Color& corner : {r.top_left, r.top_right, r.bottom_left, r.bottom_right}) {
            EXPECT_EQ(corner, Color(10, 20, 30, c.alpha)) << c.fade_in << " " << c.t;
        }
    }
}

TEST_F(VemoAction, RotationsReduceByHalfTurns) {
    struct Case {
        float rotation;
        float destination;
        float end;  // rotation after the whole action
    };
    // Start is the rotation modulo pi (sign kept); travel folded once into [-pi/2, pi/2].
    for (const Case& c : {Case{0.0f, 1.0f, 1.0f}, Case{0.0f, 2.0f, 2.0f - pi}, Case{0.0f, -2.0f, -2.0f + pi},
                          Case{4.0f, 1.0f, 1.0f}, Case{-4.0f, -0.5f, -0.5f}, Case{0.0f, 5.0f, 5.0f - pi}}) {
        e.set_rotation(c.rotation);
        Action_Rorate_To to(1.0f, c.destination);
        to.start_with_target(&e);
        // Updating with 0 shows the reduced start by itself: an entity at 4.0 jumps to 0.86 before
        // it travels at all. It adds no elapsed time, so the step below still covers the whole
        // second.
        to.update(0.0f);
        EXPECT_NEAR(e.rotation(), std::fmod(c.rotation, pi), 1e-5f);
        to.step(1.0f);
        EXPECT_NEAR(e.rotation(), c.end, 1e-5f) << c.rotation << " -> " << c.destination;
    }

    e.set_rotation(4.0f);
    Action_Rorate_By by(1.0f, 1.0f);
    by.start_with_target(&e);
    by.step(0.5f);
    // A relative rotation also begins from the reduced angle: 0.86 + 0.5 = 1.36, not 4.5.
    EXPECT_NEAR(e.rotation(), 4.0f - pi + 0.5f, 1e-5f);
    by.step(0.5f);
    EXPECT_NEAR(e.rotation(), 4.0f - pi + 1.0f, 1e-5f);
}

TEST_F(VemoAction, InstantsActAtStartAndAreDone) {
    Action_Hide hide;
    EXPECT_EQ(hide.duration(), 0.0f);
    hide.start_with_target(&e);
    EXPECT_FALSE(e.visible());
    EXPECT_TRUE(hide.is_done());
    Action_Show show;
    show.start_with_target(&e);
    EXPECT_TRUE(e.visible());
    Action_Toggle_Visibility toggle;
    toggle.start_with_target(&e);
    EXPECT_FALSE(e.visible());
    // Starting again without a stop in between acts again, so the second toggle undoes the first.
    toggle.start_with_target(&e);
    EXPECT_TRUE(e.visible());
    toggle.step(5.0f);  // stepping does nothing more
    EXPECT_TRUE(e.visible());
    Action_Place place(Point(3, 4));
    place.start_with_target(&e);
    EXPECT_EQ(e.position().x, 3.0f);
    EXPECT_EQ(e.position().y, 4.0f);
    EXPECT_TRUE(place.is_done());
}

TEST_F(VemoAction, FuncCallsBackWithEntityAndData) {
    // The action is given a pointer to the callback, which is therefore declared ahead of the
    // action and outlives it.
    struct Callback : function_base2<bool, Entity*, unsigned int> {
        bool operator()(Entity* entity, unsigned int data) override {
            calls.push_back({entity, data});
            return false;  // ignored
        }
        std::vector<std::pair<Entity*, unsigned int>> calls;
    } callback;
    Action_Func f(&callback, 42u);
    EXPECT_EQ(f.get_data(), 42u);
    f.start_with_target(&e);
    ASSERT_EQ(callback.calls.size(), 1u);
    EXPECT_EQ(callback.calls[0].first, &e);
    EXPECT_EQ(callback.calls[0].second, 42u);
    EXPECT_TRUE(f.is_done());
}

TEST_F(VemoAction, CopiesCarryEveryField) {
    Action_Move_To original(2.0f, Point(8, 9));
    original.set_tag(7);
    original.set_data(3);
    original.pause();
    // Starting before the copy is made gives the original a target to pass on; the copy itself is
    // never started.
    original.start_with_target(&e);
    Action_Move_To copy(original);
    EXPECT_EQ(copy.get_tag(), 7);
    EXPECT_EQ(copy.get_data(), 3u);
    EXPECT_TRUE(copy.is_pause());
    EXPECT_EQ(copy.target(), &e);
    EXPECT_EQ(copy.duration(), 2.0f);
    // The copy is still paused, yet it moves: the pause is a flag that step doesn't look at, so
    // whoever drives the actions has to check it.
    copy.step(2.0f);
    EXPECT_EQ(e.position().x, 8.0f);
}
