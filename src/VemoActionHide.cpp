/*
 * Hides the target as soon as it starts, without waiting for a step.
 */
#include "VemoActionHide.h"

#include "VemoEntity.h"

namespace vemo {

Action_Hide::Action_Hide() {}

void Action_Hide::start_with_target(Entity* target) {
    start_interval(target);
    target->set_visible(false);
}

}  // namespace vemo
