/*
 * Lowers the target's alpha from 255 to 0 as t rises; t 0.25 gives 191.
 */
#include "VemoActionFadeOut.h"

#include "VemoEntity.h"

namespace vemo {

Action_Fade_Out::Action_Fade_Out(float duration) : Action_Interval(duration) {}

void Action_Fade_Out::update(float t) {
    Color_Rect color = target_->color();
    color.set_alpha(static_cast<int>((1.0f - t) * 255.0f));
    target_->set_color(color);
}

}  // namespace vemo
