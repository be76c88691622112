#pragma once

#include "VemoExport.h"

#include "VemoActionInterval.h"

namespace vemo {

// Turns the target by an angle in radians, from its rotation reduced modulo a
// half turn at the start.
class VEMO_API Action_Rorate_By : public Action_Interval {
public:
    Action_Rorate_By(float duration, float angle);
    Action_Rorate_By(const Action_Rorate_By&) = default;
    Action_Rorate_By& operator=(const Action_Rorate_By&) = default;

    virtual void start_with_target(Entity* target) override;
    virtual void update(float t) override;

protected:
    float angle_;
    float start_;
};

}  // namespace vemo
