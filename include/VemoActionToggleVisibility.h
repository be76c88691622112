/*
 * The outcome depends on the target's visibility when the action starts, so two starts in a row on
 * one target cancel out.
 */
#pragma once

#include "VemoExport.h"

#include "VemoActionInstant.h"

namespace vemo {

// Flips the target's visibility.
class VEMO_API Action_Toggle_Visibility : public Action_Instant {
public:
    Action_Toggle_Visibility();
    Action_Toggle_Visibility(const Action_Toggle_Visibility&) = default;
    Action_Toggle_Visibility& operator=(const Action_Toggle_Visibility&) = default;

    virtual void start_with_target(Entity* target) override;
};

}  // namespace vemo
