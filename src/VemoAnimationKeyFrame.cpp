/*
 * Ties a value to a time and to the animation that it points back to.
 */
#include "VemoAnimationKeyFrame.h"

namespace vemo {

Animation_Key_Frame::Animation_Key_Frame() : time_(0.0f), animation_(nullptr) {}

Animation_Key_Frame::Animation_Key_Frame(Animation* animation, const std::string& value, float time)
    : time_(time), value_(value), animation_(animation) {}

}  // namespace vemo
