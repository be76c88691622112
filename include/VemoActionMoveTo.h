#pragma once

#include "VemoExport.h"

#include "VemoActionInterval.h"
#include "VemoPoint.h"

namespace vemo {

// Moves the target in a straight line from where it is at the start to a position.
class VEMO_API Action_Move_To : public Action_Interval {
public:
    Action_Move_To(float duration, Point position);
    Action_Move_To(const Action_Move_To&) = default;
    Action_Move_To& operator=(const Action_Move_To&) = default;

    virtual void start_with_target(Entity* target) override;
    virtual void update(float t) override;

protected:
    Point start_;
    Point destination_;
    Point travel_;
};

}  // namespace vemo
