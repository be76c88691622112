#pragma once

#include "VemoExport.h"

#include "VemoActionInterval.h"

namespace vemo {

// Waits: an interval that changes nothing.
class VEMO_API Action_Delay : public Action_Interval {
public:
    explicit Action_Delay(float duration);
    Action_Delay(const Action_Delay&) = default;
    Action_Delay& operator=(const Action_Delay&) = default;
};

}  // namespace vemo
