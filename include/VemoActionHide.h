/*
 * Adds no fields to Action_Instant; the one behaviour it overrides is the start, which needs
 * nothing but the target.
 */
#pragma once

#include "VemoExport.h"

#include "VemoActionInstant.h"

namespace vemo {

// Makes the target invisible.
class VEMO_API Action_Hide : public Action_Instant {
public:
    Action_Hide();
    Action_Hide(const Action_Hide&) = default;
    Action_Hide& operator=(const Action_Hide&) = default;

    virtual void start_with_target(Entity* target) override;
};

}  // namespace vemo
