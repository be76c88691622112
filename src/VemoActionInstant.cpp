/*
 * Has zero duration, so any step passes update the final value 1.
 */
#include "VemoActionInstant.h"

namespace vemo {

Action_Instant::Action_Instant() : Action_Interval(0.0f) {}

void Action_Instant::step(float) { update(1.0f); }

}  // namespace vemo
