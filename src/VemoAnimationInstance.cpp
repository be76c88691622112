/*
 * Plays an animation on a sprite by turning the interval's t into a time and showing the key frame
 * due then. The target must be a Sprite, since it is cast without a check.
 */
#include "VemoAnimationInstance.h"

#include "VemoAnimation.h"
#include "VemoSprite.h"

namespace vemo {

Animation_Instance::Animation_Instance(Animation* animation, bool restore)
    : Action_Interval(animation->get_duration()), restore_(restore), animation_(animation) {}

Animation_Instance::~Animation_Instance() {}

void Animation_Instance::start_with_target(Entity* sprite) {
    Action_Interval::start_with_target(sprite);
    saved_plate_ = static_cast<Sprite*>(sprite)->get_displayed_plate();
}

void Animation_Instance::stop() {
    // Must run before target_ is cleared; the null test lets a second stop pass without effect.
    if (restore_ && target_ != nullptr) static_cast<Sprite*>(target_)->set_displayed_plate(saved_plate_);
    stopped_ = true;
    target_ = nullptr;
}

void Animation_Instance::update(float t) {
    const Animation::Frame_Map& frames = animation_->frames();
    if (frames.empty()) return;
    const float local = animation_->get_duration() * t;
    // The last frame at or before local; before the first frame, the last one.
    auto it = frames.upper_bound(local);
    // With frames at 0.2 and 0.6, local 0.5 shows the first and local 0.1 wraps to the second.
    const Animation_Key_Frame& frame = (it == frames.begin()) ? frames.rbegin()->second : std::prev(it)->second;
    Sprite* sprite = static_cast<Sprite*>(target_);
    const std::string value = frame.get_value();
    if (!sprite->is_plate_displayed(value)) sprite->set_displayed_plate(value);
}

}  // namespace vemo
