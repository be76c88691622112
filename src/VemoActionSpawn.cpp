/*
 * Runs a list of actions at the same time by folding them into pairs and passing start, update and
 * stop on to the result, which it owns.
 */
#include "VemoActionSpawn.h"

#include "VemoActionComposite.h"
#include "VemoActionSpawnPair.h"

namespace vemo {

Action_Spawn::Action_Spawn(Action* first, ...) : Action_Interval(0.0f), inner_(nullptr) {
    va_list list;
    va_start(list, first);
    inner_ = build_pairs<Action_Spawn_Pair>(first, list);
    va_end(list);
    // Known only once the pairs are built, so the base begins with 0.
    duration_ = inner_->duration();
}

Action_Spawn::~Action_Spawn() { delete inner_; }

void Action_Spawn::start_with_target(Entity* target) {
    start_interval(target);
    inner_->start_with_target(target);
}

void Action_Spawn::update(float t) { inner_->update(t); }

void Action_Spawn::stop() {
    inner_->stop();
    stopped_ = true;
    target_ = nullptr;
}

}  // namespace vemo
