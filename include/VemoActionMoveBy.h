#pragma once

#include "VemoExport.h"

#include "VemoActionMoveTo.h"

namespace vemo {

// Moves the target by an offset from where it is at the start.
class VEMO_API Action_Move_By : public Action_Move_To {
public:
    Action_Move_By(float duration, Point offset);
    Action_Move_By(const Action_Move_By&) = default;
    Action_Move_By& operator=(const Action_Move_By&) = default;

    virtual void start_with_target(Entity* target) override;
};

}  // namespace vemo
