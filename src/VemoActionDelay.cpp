/*
 * Passes a duration to the interval base, which does the timing.
 */
#include "VemoActionDelay.h"

namespace vemo {

Action_Delay::Action_Delay(float duration) : Action_Interval(duration) {}

}  // namespace vemo
