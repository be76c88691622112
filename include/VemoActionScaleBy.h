#pragma once

#include "VemoExport.h"

#include "VemoActionScaleTo.h"

namespace vemo {

// Adds amounts to the target's scale factors over the duration (added, not
// multiplied: amounts (2, 2) take a scale of 1 to 3).
class VEMO_API Action_Scale_By : public Action_Scale_To {
public:
    Action_Scale_By(float duration, float scale_x, float scale_y);
    Action_Scale_By(const Action_Scale_By&) = default;
    Action_Scale_By& operator=(const Action_Scale_By&) = default;

    virtual void start_with_target(Entity* target) override;
};

}  // namespace vemo
