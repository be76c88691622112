/*
 * Makes an entity visible the moment the action starts.
 */
#include "VemoActionShow.h"

#include "VemoEntity.h"

namespace vemo {

Action_Show::Action_Show() {}

void Action_Show::start_with_target(Entity* target) {
    start_interval(target);
    target->set_visible(true);
}

}  // namespace vemo
