/*
 * Adds fixed amounts to the entity's starting scale: from 1, an amount of 2 ends at 3.
 */
#include "VemoActionScaleBy.h"

#include "VemoEntity.h"

namespace vemo {

Action_Scale_By::Action_Scale_By(float duration, float scale_x, float scale_y)
    : Action_Scale_To(duration, scale_x, scale_y) {}

void Action_Scale_By::start_with_target(Entity* target) {
    start_interval(target);
    start_ = target->scale();
    travel_ = destination_;
}

}  // namespace vemo
