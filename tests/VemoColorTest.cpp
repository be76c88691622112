/*
 * Checks how colours are built, packed into one integer and indexed by channel, and how a
 * rectangle of four corner colours applies changes to all corners. Most checks go through one
 * helper that compares the four channels.
 */
#include <gtest/gtest.h>

#include "VemoColor.h"
#include "VemoColorRect.h"

using vemo::Color;
using vemo::Color_Rect;

namespace {

void expect_color(const Color& c, int r, int g, int b, int a) {
    EXPECT_EQ(c.red(), r);
    EXPECT_EQ(c.green(), g);
    EXPECT_EQ(c.blue(), b);
    EXPECT_EQ(c.alpha(), a);
}

TEST(Color, Constructors) {
    expect_color(Color(), 255, 255, 255, 255);
    expect_color(Color(0xFF8000), 255, 128, 0, 255);             // no alpha byte: opaque
    // The cast keeps the bits of a value too large for int; its top byte 0x80 becomes alpha 128.
    expect_color(Color(static_cast<int>(0x80FF8000u)), 255, 128, 0, 128);
    expect_color(Color(0xFF8000, 0), 255, 128, 0, 0);            // separate alpha wins
    expect_color(Color(static_cast<int>(0x11223344u), 7), 0x22, 0x33, 0x44, 7);
    expect_color(Color(1, 2, 3), 1, 2, 3, 255);
    expect_color(Color(1, 2, 3, 4), 1, 2, 3, 4);
}

TEST(Color, PacksAsArgb) {
    EXPECT_EQ(Color(1, 2, 3, 4).toint(), 0x04010203ul);
    EXPECT_EQ(Color().toint(), 0xFFFFFFFFul);
    EXPECT_EQ(Color(static_cast<int>(0x80FF8000u)).toint(), 0x80FF8000ul);
    // Out-of-range channels are not masked: 256 blue carries into green.
    EXPECT_EQ(Color(0, 0, 256, 0).toint(), 0x00000100ul);
}

TEST(Color, BadIndexTouchesNoChannel) {
    Color c(10, 20, 30, 40);
    // A second colour, to notice a bad index that writes outside its own object.
    Color other(1, 2, 3, 4);
    c[0] = 11;
    c[3] = 41;
    c[4] = 99;
    c[-1] = 98;
    other[100] = 97;
    expect_color(c, 11, 20, 30, 41);
    expect_color(other, 1, 2, 3, 4);
    const Color k(5, 6, 7, 8);
    EXPECT_EQ(k[2], 7);
    // Reading with a bad index gives 0 instead of a channel.
    EXPECT_EQ(k[7], 0);
    EXPECT_EQ(k[-1], 0);
}

TEST(ColorRect, CornersAndAlpha) {
    Color_Rect r;
    // Only alpha changes; the corners keep their default white.
    r.set_alpha(0);
    for (const Color* c : {&r.top_left, &r.top_right, &r.bottom_left, &r.bottom_right})
        expect_color(*c, 255, 255, 255, 0);
    Color_Rect q(Color(1, 1, 1), Color(2, 2, 2), Color(3, 3, 3), Color(4, 4, 4));
    EXPECT_EQ(q.top_right.red(), 2);
    EXPECT_EQ(q.bottom_left.red(), 3);
    q.set_color(Color(9, 8, 7, 6));
    expect_color(q.bottom_right, 9, 8, 7, 6);
    expect_color(Color_Rect(Color(5, 5, 5)).top_left, 5, 5, 5, 255);
}

}  // namespace
