#pragma once

#include "VemoExport.h"

#include "VemoActionInterval.h"

namespace vemo {

// Runs the alpha of the target's four corner colours from 255 to 0.
class VEMO_API Action_Fade_Out : public Action_Interval {
public:
    explicit Action_Fade_Out(float duration);
    Action_Fade_Out(const Action_Fade_Out&) = default;
    Action_Fade_Out& operator=(const Action_Fade_Out&) = default;

    virtual void update(float t) override;
};

}  // namespace vemo
