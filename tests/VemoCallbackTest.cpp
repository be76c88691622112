// Lambdas where the engine takes a function object: a button's slot and an
// Action_Func's callback.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "VemoActionFunc.h"
#include "VemoButton.h"
#include "VemoCallback.h"
#include "VemoScene.h"
#include "VemoSprite.h"
#include "support/AssetEnvironment.h"

using namespace vemo;

// The press at (10, 10) lies inside the 80 by 20 area and must give exactly one call, with the
// button itself as argument.
TEST(Callback, AButtonPressCallsTheLambdaWithTheButton) {
    vemo_test::Asset_Environment env;
    Scene scene("s");
    Button button("ok", &scene);
    button.set_size(Size(80, 20));
    std::vector<Button*> pressed;
    // The button gets the address of this adapter, so it has to be a named object that is alive
    // whenever a press can arrive.
    Callback<Button::Slot> on_click([&](Button* b) {
        pressed.push_back(b);
        return true;
    });
    button.set_slot(&on_click);
    button.on_mouse_down(Point(10, 10), MB_Left);
    button.on_mouse_down(Point(200, 10), MB_Left);  // outside: no call
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_EQ(pressed[0], &button);
}

TEST(Callback, AnActionFuncPassesTheTargetAndTheDataWord) {
    vemo_test::Asset_Environment env;
    Scene scene("s");
    Sprite sprite("hero", &scene);
    std::vector<std::pair<Entity*, unsigned>> calls;
    // A lambda that returns nothing: the engine ignores the result anyway.
    Callback<Action_Func::Callback> done([&](Entity* e, unsigned data) { calls.emplace_back(e, data); });
    Action_Func action(&done, 42);
    // Starting the action is enough to run the callback; no update is needed.
    action.start_with_target(&sprite);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, &sprite);
    EXPECT_EQ(calls[0].second, 42u);
}

TEST(Callback, ResultsOfTheCallableAreReturnedAndVoidGivesTheDefault) {
    int seen = 0;
    Callback<function_base1<bool, int>> yes([&](int v) {
        seen = v;
        return true;
    });
    // The lambda returns nothing, so the adapter supplies the default value of bool, which is
    // false.
    Callback<function_base1<bool, int>> nothing([&](int v) { seen = v; });
    // Calling through the base type takes the same virtual route as the engine.
    function_base1<bool, int>& as_yes = yes;
    function_base1<bool, int>& as_nothing = nothing;
    EXPECT_TRUE(as_yes(5));
    EXPECT_EQ(seen, 5);
    EXPECT_FALSE(as_nothing(7));
    EXPECT_EQ(seen, 7);

    // A callable with state of its own keeps it between calls.
    Callback<function_base2<int, int, int>> counter([n = 0](int a, int b) mutable { return n += a + b; });
    function_base2<int, int, int>& as_counter = counter;
    // The sum carries over: 0 + 1 + 2 gives 3, then 3 + 1 + 2 gives 6. A fresh copy per call would
    // give 3 twice.
    EXPECT_EQ(as_counter(1, 2), 3);
    EXPECT_EQ(as_counter(1, 2), 6);
}
