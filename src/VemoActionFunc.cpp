/*
 * Calls the callback once at start with the target and data_; a null callback is skipped.
 */
#include "VemoActionFunc.h"

namespace vemo {

Action_Func::Action_Func(Callback* callback, unsigned int data) : callback_(callback) { data_ = data; }

void Action_Func::start_with_target(Entity* target) {
    start_interval(target);
    if (callback_ != nullptr) (*callback_)(target, data_);
}

}  // namespace vemo
