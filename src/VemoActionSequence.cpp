#include "VemoActionSequence.h"

#include "VemoActionComposite.h"
#include "VemoActionSequencePair.h"

namespace vemo {

Action_Sequence::Action_Sequence(Action* first, ...) : Action_Interval(0.0f), inner_(nullptr) {
    va_list list;
    va_start(list, first);
    inner_ = build_pairs<Action_Sequence_Pair>(first, list);
    va_end(list);
    duration_ = inner_->duration();
}

Action_Sequence::~Action_Sequence() { delete inner_; }

// The outer object alone keeps time; the pairs below are driven by update.
void Action_Sequence::start_with_target(Entity* target) {
    start_interval(target);
    inner_->start_with_target(target);
}

void Action_Sequence::update(float t) { inner_->update(t); }

void Action_Sequence::stop() {
    inner_->stop();
    stopped_ = true;
    target_ = nullptr;
}

}  // namespace vemo
