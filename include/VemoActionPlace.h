/*
 * Carries a position from construction to the start, the one step it overrides from
 * Action_Instant.
 */
#pragma once

#include "VemoExport.h"

#include "VemoActionInstant.h"
#include "VemoPoint.h"

namespace vemo {

// Puts the target at a position.
class VEMO_API Action_Place : public Action_Instant {
public:
    explicit Action_Place(Point position);
    Action_Place(const Action_Place&) = default;
    Action_Place& operator=(const Action_Place&) = default;

    virtual void start_with_target(Entity* target) override;

protected:
    // Stored because the target arrives only with start_with_target.
    Point position_;
};

}  // namespace vemo
