/*
 * Keeps a colour as four separate int channels and converts it from and to a packed AARRGGBB
 * value. Channels are not clamped on the way in.
 */
#include "VemoColor.h"

namespace vemo {

int Color::junk = 0;

Color::Color(int packed)
    : red_((packed >> 16) & 0xFF), green_((packed >> 8) & 0xFF), blue_(packed & 0xFF),
      alpha_((packed >> 24) & 0xFF) {
    // A packed alpha of 0 counts as opaque: 0x00FF0000 becomes solid red. The two-argument
    // constructor can make a transparent colour.
    if (alpha_ == 0) alpha_ = 255;
}

Color::Color(int packed_rgb, int alpha)
    : red_((packed_rgb >> 16) & 0xFF), green_((packed_rgb >> 8) & 0xFF), blue_(packed_rgb & 0xFF),
      alpha_(alpha) {}

unsigned long Color::toint() const {
    // Unmasked on purpose: out-of-range channels spill into their neighbours.
    unsigned long v = static_cast<unsigned long>(static_cast<long>(alpha_));
    v = (v << 8) | static_cast<unsigned long>(static_cast<long>(red_));
    v = (v << 8) | static_cast<unsigned long>(static_cast<long>(green_));
    v = (v << 8) | static_cast<unsigned long>(static_cast<long>(blue_));
    // Drops what lies above 32 bits where unsigned long is wider.
    return v & 0xFFFFFFFFul;
}

int& Color::operator[](int index) {
    switch (index) {
        case 0: return red_;
        case 1: return green_;
        case 2: return blue_;
        case 3: return alpha_;
        // A bad index still needs something to refer to; writes to it land in the shared junk.
        default: return junk;
    }
}

int Color::operator[](int index) const {
    switch (index) {
        case 0: return red_;
        case 1: return green_;
        case 2: return blue_;
        case 3: return alpha_;
        default: return 0;
    }
}

}  // namespace vemo
