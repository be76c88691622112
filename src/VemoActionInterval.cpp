/*
 * Times an action: step adds dt scaled by the speed and passes update the fraction done, at most
 * 1.
 */
#include "VemoActionInterval.h"

namespace vemo {

Action_Interval::Action_Interval(float duration)
    : duration_(duration), elapsed_(0.0f), stopped_(false), speed_(1.0f) {}

void Action_Interval::start_with_target(Entity* target) { start_interval(target); }

bool Action_Interval::is_done() { return elapsed_ >= duration_ || stopped_; }

void Action_Interval::stop() {
    // Makes is_done true, so the manager no longer steps an action whose target is null.
    stopped_ = true;
    target_ = nullptr;
}

// With duration 2 and speed 2, a dt of 0.5 adds 1 and gives t 0.5.
void Action_Interval::step(float dt) {
    elapsed_ += dt * speed_;
    const float t = elapsed_ / duration_;
    // 0 / 0 and x / 0 fail the test and so finish the action; below 0 is passed on.
    update(t < 1.0f ? t : 1.0f);
}

void Action_Interval::set_speed(float speed) { speed_ = speed; }
float Action_Interval::duration() const { return duration_; }
void Action_Interval::set_duration(float duration) { duration_ = duration; }
float Action_Interval::speed() const { return speed_; }

}  // namespace vemo
