#include "VemoActionRorateBy.h"

#include <cmath>

#include "VemoEntity.h"

namespace vemo {

namespace {
const float pi = 3.14159265358979f;
}

Action_Rorate_By::Action_Rorate_By(float duration, float angle) : Action_Interval(duration), angle_(angle), start_(0.0f) {}

void Action_Rorate_By::start_with_target(Entity* target) {
    start_interval(target);
    // Keeps the rotation small however many turns came before.
    start_ = std::fmod(target->rotation(), pi);
}

void Action_Rorate_By::update(float t) { target_->set_rotation(start_ + t * angle_); }

}  // namespace vemo
