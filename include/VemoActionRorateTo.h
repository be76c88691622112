#pragma once

#include "VemoExport.h"

#include "VemoActionInterval.h"

namespace vemo {

// Turns the target towards an angle in radians. At the start the rotation is
// reduced modulo a half turn and the travel folded into [-pi/2, pi/2] once.
class VEMO_API Action_Rorate_To : public Action_Interval {
public:
    Action_Rorate_To(float duration, float angle);
    Action_Rorate_To(const Action_Rorate_To&) = default;
    Action_Rorate_To& operator=(const Action_Rorate_To&) = default;

    virtual void start_with_target(Entity* target) override;
    virtual void update(float t) override;

protected:
    float start_;
    float destination_;
    float travel_;
};

}  // namespace vemo
