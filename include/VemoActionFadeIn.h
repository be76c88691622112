#pragma once

#include "VemoExport.h"

#include "VemoActionInterval.h"

namespace vemo {

// Runs the alpha of the target's four corner colours from 0 to 255.
class VEMO_API Action_Fade_In : public Action_Interval {
public:
    explicit Action_Fade_In(float duration);
    Action_Fade_In(const Action_Fade_In&) = default;
    Action_Fade_In& operator=(const Action_Fade_In&) = default;

    virtual void update(float t) override;
};

}  // namespace vemo
