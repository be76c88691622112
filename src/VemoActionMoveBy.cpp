/*
 * Moves an entity by a fixed offset from wherever it stands at the start; the inherited update
 * does the interpolation.
 */
#include "VemoActionMoveBy.h"

#include "VemoEntity.h"

namespace vemo {

Action_Move_By::Action_Move_By(float duration, Point offset) : Action_Move_To(duration, Point(0.0f, 0.0f)) {
    travel_ = offset;
}

void Action_Move_By::start_with_target(Entity* target) {
    start_interval(target);
    start_ = target->position();
}

}  // namespace vemo
