#pragma once

#include "VemoExport.h"

namespace vemo {

// An RGBA colour, int channels 0..255, packed as 0xAARRGGBB.
class VEMO_API Color {
public:
    Color() : red_(255), green_(255), blue_(255), alpha_(255) {}
    // Unpacks 0xAARRGGBB; an alpha byte of 0 reads as opaque, so 0xRRGGBB works.
    explicit Color(int packed);
    // Red, green and blue from the low 24 bits; alpha given separately.
    Color(int packed_rgb, int alpha);
    Color(int r, int g, int b) : red_(r), green_(g), blue_(b), alpha_(255) {}
    Color(int r, int g, int b, int a) : red_(r), green_(g), blue_(b), alpha_(a) {}

    int red() const { return red_; }
    int green() const { return green_; }
    int blue() const { return blue_; }
    int alpha() const { return alpha_; }

    // Packs without masking: an out-of-range channel spills into its neighbours.
    unsigned long toint() const;

    // 0 red, 1 green, 2 blue, 3 alpha; any other index hits a shared scratch int.
    int& operator[](int index);
    int operator[](int index) const;

    bool operator==(const Color& o) const {
        return red_ == o.red_ && green_ == o.green_ && blue_ == o.blue_ && alpha_ == o.alpha_;
    }
    bool operator!=(const Color& o) const { return !(*this == o); }

private:
    int red_;
    int green_;
    int blue_;
    int alpha_;
    static int junk;
};

}  // namespace vemo
