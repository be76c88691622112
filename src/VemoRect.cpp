#include "VemoRect.h"

#include <algorithm>

namespace vemo {

void Rect::set_position(const Point& p) {
    const float w = get_width();
    const float h = get_height();
    left = p.x;
    top = p.y;
    right = p.x + w;
    bottom = p.y + h;
}

Rect Rect::intersection_rect(const Rect& b) const {
    // Rectangles that only touch along an edge do not intersect.
    if (right > b.left && left < b.right && bottom > b.top && top < b.bottom) {
        return Rect(std::max(left, b.left), std::max(top, b.top), std::min(right, b.right),
                    std::min(bottom, b.bottom));
    }
    return Rect();
}

}  // namespace vemo
