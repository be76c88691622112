#include "VemoActionRorateTo.h"

#include <cmath>

#include "VemoEntity.h"

namespace vemo {

namespace {
const float pi = 3.14159265358979f;
}

Action_Rorate_To::Action_Rorate_To(float duration, float angle)
    : Action_Interval(duration), start_(0.0f), destination_(angle), travel_(0.0f) {}

void Action_Rorate_To::start_with_target(Entity* target) {
    start_interval(target);
    // Reduce modulo a half turn (the remainder keeps the rotation's sign) and
    // fold the travel once, so the turn takes the short way.
    start_ = std::fmod(target->rotation(), pi);
    travel_ = destination_ - start_;
    if (travel_ > pi / 2.0f) travel_ -= pi;
    if (travel_ < -pi / 2.0f) travel_ += pi;
}

void Action_Rorate_To::update(float t) { target_->set_rotation(start_ + t * travel_); }

}  // namespace vemo
