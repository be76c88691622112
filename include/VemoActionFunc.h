#pragma once

#include "VemoExport.h"

#include "VemoActionInstant.h"
#include "VemoFunctionBase.h"

namespace vemo {

// Calls back into the game with the target and the data word when it starts.
// The callback stays the game's.
class VEMO_API Action_Func : public Action_Instant {
public:
    typedef function_base2<bool, Entity*, unsigned int> Callback;

    Action_Func(Callback* callback, unsigned int data);
    Action_Func(const Action_Func&) = default;
    Action_Func& operator=(const Action_Func&) = default;

    virtual void start_with_target(Entity* target) override;

protected:
    Callback* callback_;
};

}  // namespace vemo
