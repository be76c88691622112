/*
 * Keeps a rectangle as four edges and derives width and height from them on each call, so there is
 * no stored size to fall out of step. The inline size setters hold the left and top edges and move
 * the opposite ones. The constructors and inline setters do not reorder edges, so a right edge
 * below the left gives a negative width.
 */
#pragma once

#include "VemoExport.h"

#include "VemoPoint.h"
#include "VemoSize.h"

namespace vemo {

// An axis-aligned rectangle; right and bottom lie outside it.
class VEMO_API Rect {
public:
    float left;
    float top;
    float right;
    float bottom;

    Rect() : left(0.0f), top(0.0f), right(0.0f), bottom(0.0f) {}
    Rect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
    // Point(10, 20) with Size(30, 40) gives the edges 10, 20, 40, 60.
    Rect(const Point& p, const Size& s)
        : left(p.x), top(p.y), right(p.x + s.width), bottom(p.y + s.height) {}

    Point get_position() const { return Point(left, top); }
    void set_position(const Point& p);

    float get_width() const { return right - left; }
    void set_width(float w) { right = left + w; }
    float get_height() const { return bottom - top; }
    void set_height(float h) { bottom = top + h; }

    Size get_size() const { return Size(right - left, bottom - top); }
    void set_size(const Size& s) { right = left + s.width; bottom = top + s.height; }

    void set_rect(float l, float t, float r, float b) { left = l; top = t; right = r; bottom = b; }
    void set_rect(const Point& p, const Size& s) { *this = Rect(p, s); }

    void offset_rect(float dx, float dy) { left += dx; right += dx; top += dy; bottom += dy; }
    void offset_rect(const Size& s) { offset_rect(s.width, s.height); }

    // Empty only when both width and height are exactly zero.
    bool is_empty() const { return get_width() == 0.0f && get_height() == 0.0f; }
    // With left 10 and right 40, x = 10 is inside and x = 40 is not, so two rectangles that only
    // share an edge never both claim a point.
    bool pt_in_rect(const Point& p) const {
        return left <= p.x && p.x < right && top <= p.y && p.y < bottom;
    }
    Rect intersection_rect(const Rect& other) const;

    // Compares the floats exactly, so edges that differ only by rounding make the rectangles
    // unequal.
    bool operator==(const Rect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const Rect& o) const { return !(*this == o); }
};

}  // namespace vemo
