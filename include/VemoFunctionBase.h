#pragma once

namespace vemo {

// Callback interfaces: the game derives from them and keeps ownership; the
// engine only calls the operator.
template <class R, class A1>
class function_base1 {
public:
    virtual ~function_base1() {}
    virtual R operator()(A1 a1) = 0;
};

// The two-argument form (Action_Func's callback); vemo::Callback makes either from a lambda.
template <class R, class A1, class A2>
class function_base2 {
public:
    virtual ~function_base2() {}
    virtual R operator()(A1 a1, A2 a2) = 0;
};

}  // namespace vemo
