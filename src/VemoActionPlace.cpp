/*
 * Puts an entity at a fixed position at once, as the action starts.
 */
#include "VemoActionPlace.h"

#include "VemoEntity.h"

namespace vemo {

Action_Place::Action_Place(Point position) : position_(position) {}

void Action_Place::start_with_target(Entity* target) {
    start_interval(target);
    target->set_position(position_);
}

}  // namespace vemo
