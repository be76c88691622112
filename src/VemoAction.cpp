/*
 * Base defaults: an action is done at once, steps do nothing and stopping drops the target.
 */
#include "VemoAction.h"

namespace vemo {

void Action::start_with_target(Entity* target) { target_ = target; }
bool Action::is_done() { return true; }
void Action::stop() { target_ = nullptr; }
void Action::step(float) {}
void Action::update(float) {}
float Action::get_speed() const { return 1.0f; }
void Action::set_speed(float) {}

}  // namespace vemo
