/*
 * Checks the arithmetic of the rectangle type, which stores four edges and derives its position
 * and size from them. The tests build rectangles, change or intersect them, and compare the edges,
 * with special care for touching edges and zero extents.
 */
#include <gtest/gtest.h>

#include "VemoRect.h"

using vemo::Point;
using vemo::Rect;
using vemo::Size;

namespace {

void expect_rect(const Rect& r, float l, float t, float rt, float b) {
    EXPECT_FLOAT_EQ(r.left, l);
    EXPECT_FLOAT_EQ(r.top, t);
    EXPECT_FLOAT_EQ(r.right, rt);
    EXPECT_FLOAT_EQ(r.bottom, b);
}

TEST(Rect, ConstructsFromPointAndSize) {
    expect_rect(Rect(), 0, 0, 0, 0);
    expect_rect(Rect(Point(2, 3), Size(10, 20)), 2, 3, 12, 23);
}

TEST(Rect, ResizingAndMovingKeepTheOtherEdges) {
    Rect r(0, 0, 10, 20);
    r.set_position(Point(3, 4));
    expect_rect(r, 3, 4, 13, 24);
    // The left and top edges stay fixed: right becomes 3 + 5 = 8 and bottom 4 + 6 = 10.
    r.set_width(5);
    r.set_height(6);
    expect_rect(r, 3, 4, 8, 10);
    r.set_size(Size(1, 2));
    expect_rect(r, 3, 4, 4, 6);
    r.offset_rect(-3, 10);
    expect_rect(r, 0, 14, 1, 16);
    r.offset_rect(Size(1, 1));
    expect_rect(r, 1, 15, 2, 17);
    EXPECT_FLOAT_EQ(r.get_size().width, 1);
    EXPECT_FLOAT_EQ(r.get_position().y, 15);
}

TEST(Rect, PointInRectCountsLeftAndTopEdgesOnly) {
    const Rect r(0, 0, 10, 10);
    struct Case { float x, y; bool inside; } cases[] = {
        {0, 0, true},     {9.99f, 9.99f, true}, {10, 5, false}, {5, 10, false},
        {-0.01f, 5, false}, {5, 5, true},
    };
    for (const auto& c : cases) EXPECT_EQ(r.pt_in_rect(Point(c.x, c.y)), c.inside) << c.x << "," << c.y;
    // With equal edges no x or y can be both at or past the first and before the second.
    EXPECT_FALSE(Rect(0, 0, 0, 10).pt_in_rect(Point(0, 0)));
    EXPECT_FALSE(Rect(0, 0, 10, 0).pt_in_rect(Point(0, 0)));
}

TEST(Rect, EmptyOnlyWhenBothExtentsAreZero) {
    EXPECT_TRUE(Rect().is_empty());
    EXPECT_TRUE(Rect(5, 5, 5, 5).is_empty());
    // No width, but a height of 10: not empty, although it contains no point.
    EXPECT_FALSE(Rect(0, 0, 0, 10).is_empty());
    EXPECT_FALSE(Rect(0, 0, 1, 1).is_empty());
}

TEST(Rect, IntersectionNeedsOverlapNotJustTouching) {
    const Rect a(0, 0, 10, 10);
    expect_rect(a.intersection_rect(Rect(10, 0, 20, 10)), 0, 0, 0, 0);
    expect_rect(a.intersection_rect(Rect(0, 10, 10, 20)), 0, 0, 0, 0);
    expect_rect(a.intersection_rect(Rect(5, 5, 20, 20)), 5, 5, 10, 10);
    // The larger left and the smaller right win: 0 over -5, and 3 over 10.
    expect_rect(a.intersection_rect(Rect(-5, 2, 3, 4)), 0, 2, 3, 4);
    expect_rect(a.intersection_rect(Rect(2, 2, 4, 4)), 2, 2, 4, 4);
    expect_rect(a.intersection_rect(Rect(30, 30, 40, 40)), 0, 0, 0, 0);
}

TEST(Rect, EqualityIsExact) {
    EXPECT_EQ(Rect(1, 2, 3, 4), Rect(1, 2, 3, 4));
    // There is no tolerance, not even for a difference of 0.0001.
    EXPECT_NE(Rect(1, 2, 3, 4), Rect(1, 2, 3, 4.0001f));
}

}  // namespace
