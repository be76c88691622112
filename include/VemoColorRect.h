/*
 * Carries one Color per corner, given all alike or corner by corner.
 */
#pragma once

#include "VemoExport.h"

#include "VemoColor.h"

namespace vemo {

// The four corner colours of a quad.
class VEMO_API Color_Rect {
public:
    Color top_left;
    Color top_right;
    Color bottom_left;
    Color bottom_right;

    // Every corner gets Color's own default, opaque white.
    Color_Rect() = default;
    explicit Color_Rect(const Color& c) : top_left(c), top_right(c), bottom_left(c), bottom_right(c) {}
    Color_Rect(const Color& tl, const Color& tr, const Color& bl, const Color& br)
        : top_left(tl), top_right(tr), bottom_left(bl), bottom_right(br) {}

    // Takes a bare alpha, whereas set_color replaces alpha along with the other channels.
    void set_alpha(int alpha);
    void set_color(const Color& c) { top_left = top_right = bottom_left = bottom_right = c; }
};

}  // namespace vemo
