#pragma once

#include "VemoExport.h"

#include "VemoActionInterval.h"

namespace vemo {

// A zero-length action: its whole effect happens when it starts, and it is done
// from then on.
class VEMO_API Action_Instant : public Action_Interval {
public:
    Action_Instant();
    Action_Instant(const Action_Instant&) = default;
    Action_Instant& operator=(const Action_Instant&) = default;

    virtual void step(float dt) override;
};

}  // namespace vemo
