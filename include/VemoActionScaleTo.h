#pragma once

#include "VemoExport.h"

#include "VemoActionInterval.h"
#include "VemoSize.h"

namespace vemo {

// Scales the target from its scale at the start to given factors
// (width horizontal, height vertical).
class VEMO_API Action_Scale_To : public Action_Interval {
public:
    Action_Scale_To(float duration, float scale);
    Action_Scale_To(float duration, float scale_x, float scale_y);
    Action_Scale_To(const Action_Scale_To&) = default;
    Action_Scale_To& operator=(const Action_Scale_To&) = default;

    virtual void start_with_target(Entity* target) override;
    virtual void update(float t) override;

protected:
    Size start_;
    Size destination_;
    Size travel_;
};

}  // namespace vemo
