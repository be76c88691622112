/*
 * Raises the target's alpha with t and keeps its colour: t 0.5 gives 127.
 */
#include "VemoActionFadeIn.h"

#include "VemoEntity.h"

namespace vemo {

Action_Fade_In::Action_Fade_In(float duration) : Action_Interval(duration) {}

void Action_Fade_In::update(float t) {
    Color_Rect color = target_->color();
    color.set_alpha(static_cast<int>(t * 255.0f));
    target_->set_color(color);
}

}  // namespace vemo
