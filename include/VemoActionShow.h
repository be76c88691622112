/*
 * Differs from Action_Instant only in what its start does, and holds no state of its own beyond
 * the inherited members.
 */
#pragma once

#include "VemoExport.h"

#include "VemoActionInstant.h"

namespace vemo {

// Makes the target visible.
class VEMO_API Action_Show : public Action_Instant {
public:
    Action_Show();
    Action_Show(const Action_Show&) = default;
    Action_Show& operator=(const Action_Show&) = default;

    virtual void start_with_target(Entity* target) override;
};

}  // namespace vemo
