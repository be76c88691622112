#include "VemoActionSequencePair.h"

namespace vemo {

void stop_pair(Action_Interval* first, Action_Interval* second) {
    first->stop();
    second->stop();
}

Action_Sequence_Pair::Action_Sequence_Pair(Action_Interval* first, Action_Interval* second)
    : Action_Interval(first->duration() + second->duration()),
      split_(0.0f),
      last_(-1),
      first_(first),
      second_(second) {}

Action_Sequence_Pair::~Action_Sequence_Pair() {
    delete first_;
    delete second_;
}

void Action_Sequence_Pair::start_with_target(Entity* target) {
    start_interval(target);
    split_ = first_->duration() / duration_;
    // Two zero-length halves give no number: treat the first half as over at
    // once, so both halves take effect, in order, on the first update.
    if (split_ != split_) split_ = 0.0f;
    last_ = -1;
}

void Action_Sequence_Pair::update(float t) {
    int found;
    float local;
    if (!(t >= split_)) {
        found = 0;
        local = split_ == 0.0f ? 1.0f : t / split_;
    } else {
        found = 1;
        local = split_ == 1.0f ? 1.0f : (t - split_) / (1.0f - split_);
    }

    // The first half's whole time passed within one step, before it ever ran.
    if (last_ == -1 && found == 1) {
        first_->start_with_target(target_);
        first_->update(1.0f);
        first_->stop();
    }

    Action_Interval* half = found == 0 ? first_ : second_;
    if (found != last_) {
        if (last_ != -1) {
            Action_Interval* previous = last_ == 0 ? first_ : second_;
            previous->update(1.0f);
            previous->stop();
        }
        half->start_with_target(target_);
    }
    half->update(local);
    last_ = found;
}

void Action_Sequence_Pair::stop() {
    stop_pair(first_, second_);
    stopped_ = true;
    target_ = nullptr;
}

}  // namespace vemo
