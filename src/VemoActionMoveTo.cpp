/*
 * Slides an entity in a straight line to a fixed point. The travel is measured at the start, so a
 * restart from another place still ends there.
 */
#include "VemoActionMoveTo.h"

#include "VemoEntity.h"

namespace vemo {

Action_Move_To::Action_Move_To(float duration, Point position)
    : Action_Interval(duration), start_(0.0f, 0.0f), destination_(position), travel_(0.0f, 0.0f) {}

void Action_Move_To::start_with_target(Entity* target) {
    start_interval(target);
    start_ = target->position();
    travel_ = Point(destination_.x - start_.x, destination_.y - start_.y);
}

void Action_Move_To::update(float t) {
    target_->set_position(Point(start_.x + t * travel_.x, start_.y + t * travel_.y));
}

}  // namespace vemo
