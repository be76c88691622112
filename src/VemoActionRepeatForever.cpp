#include "VemoActionRepeatForever.h"

namespace vemo {

Action_Repeat_Forever::Action_Repeat_Forever(Action* action) : done_(false), inner_(action) {}

Action_Repeat_Forever::~Action_Repeat_Forever() { delete inner_; }

void Action_Repeat_Forever::start_with_target(Entity* target) {
    inner_->start_with_target(target);
    target_ = target;
}

void Action_Repeat_Forever::step(float dt) {
    inner_->step(dt);
    // Time past the inner action's end is dropped: it restarts from elapsed 0.
    if (inner_->is_done()) {
        inner_->stop();
        inner_->start_with_target(target_);
    }
}

bool Action_Repeat_Forever::is_done() { return done_; }

void Action_Repeat_Forever::stop() {
    inner_->stop();
    done_ = true;
    target_ = nullptr;
}

}  // namespace vemo
