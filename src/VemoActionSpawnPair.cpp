/*
 * Drives two actions with the same t. That only works if both last equally long, so the
 * constructor lengthens the shorter one before any start.
 */
#include "VemoActionSpawnPair.h"

#include "VemoActionDelay.h"
#include "VemoActionSequence.h"
#include "VemoActionSequencePair.h"

namespace vemo {

Action_Spawn_Pair::Action_Spawn_Pair(Action_Interval* first, Action_Interval* second)
    : Action_Interval(0.0f), first_(first), second_(second) {
    const float d1 = first_->duration();
    const float d2 = second_->duration();
    if (d1 > d2) {
        // Durations 3 and 1 turn the second into a sequence of itself and a delay of 2. The
        // sequence then owns the original, so the destructor still frees both. The typed null ends
        // the argument list.
        second_ = new Action_Sequence(second_, new Action_Delay(d1 - d2), static_cast<Action*>(nullptr));
    } else if (d1 < d2) {
        first_ = new Action_Sequence(first_, new Action_Delay(d2 - d1), static_cast<Action*>(nullptr));
    }
    const float f = first_->duration();
    const float s = second_->duration();
    // Padding adds floats and may miss the longer duration by a rounding error, hence the maximum.
    duration_ = f > s ? f : s;
}

Action_Spawn_Pair::~Action_Spawn_Pair() {
    delete first_;
    delete second_;
}

void Action_Spawn_Pair::start_with_target(Entity* target) {
    start_interval(target);
    first_->start_with_target(target);
    second_->start_with_target(target);
}

void Action_Spawn_Pair::update(float t) {
    first_->update(t);
    second_->update(t);
}

void Action_Spawn_Pair::stop() {
    stop_pair(first_, second_);
    stopped_ = true;
    target_ = nullptr;
}

}  // namespace vemo
