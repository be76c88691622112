/*
 * Changes an entity's scale evenly until it reaches a given size, each axis on its own. The
 * starting scale is read at the start, not at construction.
 */
#include "VemoActionScaleTo.h"

#include "VemoEntity.h"

namespace vemo {

Action_Scale_To::Action_Scale_To(float duration, float scale)
    : Action_Interval(duration), start_(0.0f, 0.0f), destination_(scale, scale), travel_(0.0f, 0.0f) {}

Action_Scale_To::Action_Scale_To(float duration, float scale_x, float scale_y)
    : Action_Interval(duration), start_(0.0f, 0.0f), destination_(scale_x, scale_y), travel_(0.0f, 0.0f) {}

void Action_Scale_To::start_with_target(Entity* target) {
    start_interval(target);
    start_ = target->scale();
    travel_ = Size(destination_.width - start_.width, destination_.height - start_.height);
}

// From 1 to 3 the travel is 2, so t = 0.5 gives 2.
void Action_Scale_To::update(float t) {
    target_->set_scale(Size(start_.width + t * travel_.width, start_.height + t * travel_.height));
}

}  // namespace vemo
