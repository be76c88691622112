#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include "VemoFunctionBase.h"

namespace vemo {

// A function object the engine can call, made from a lambda or any callable.
// Name the engine's callback type and give the callable:
//
//   vemo::Callback<vemo::Button::Slot> on_click([&](vemo::Button*) { play_click(); });
//   button->set_slot(&on_click);
//   vemo::Callback<vemo::Action_Func::Callback> done([](vemo::Entity* e, unsigned) { e->set_visible(false); });
//   sprite->run_action(new vemo::Action_Func(&done, 0));
//
// The engine does not own its callbacks: keep the Callback alive as long as
// the engine may call it. A callable that returns nothing is allowed; the
// result is then R's default (the engine ignores the result of its callbacks).
template <class Base>
class Callback;

// A one-argument callback (Button::Slot) from a callable.
template <class R, class A1>
class Callback<function_base1<R, A1>> : public function_base1<R, A1> {
public:
    template <class F>
    explicit Callback(F f) : call_(wrap(std::move(f))) {}
    R operator()(A1 a1) override { return call_(a1); }

private:
    template <class F>
    static std::function<R(A1)> wrap(F f) {
        if constexpr (std::is_void_v<std::invoke_result_t<F&, A1>> && !std::is_void_v<R>) {
            return [f](A1 a1) mutable { f(a1); return R(); };
        } else {
            return std::function<R(A1)>(std::move(f));
        }
    }

    std::function<R(A1)> call_;
};

// A two-argument callback (Action_Func::Callback) from a callable.
template <class R, class A1, class A2>
class Callback<function_base2<R, A1, A2>> : public function_base2<R, A1, A2> {
public:
    template <class F>
    explicit Callback(F f) : call_(wrap(std::move(f))) {}
    R operator()(A1 a1, A2 a2) override { return call_(a1, a2); }

private:
    template <class F>
    static std::function<R(A1, A2)> wrap(F f) {
        if constexpr (std::is_void_v<std::invoke_result_t<F&, A1, A2>> && !std::is_void_v<R>) {
            return [f](A1 a1, A2 a2) mutable { f(a1, a2); return R(); };
        } else {
            return std::function<R(A1, A2)>(std::move(f));
        }
    }

    std::function<R(A1, A2)> call_;
};

}  // namespace vemo
