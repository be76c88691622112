/*
 * Flips an entity's visibility once, at the start; running it twice restores the first state.
 */
#include "VemoActionToggleVisibility.h"

#include "VemoEntity.h"

namespace vemo {

Action_Toggle_Visibility::Action_Toggle_Visibility() {}

void Action_Toggle_Visibility::start_with_target(Entity* target) {
    start_interval(target);
    target->set_visible(!target->visible());
}

}  // namespace vemo
