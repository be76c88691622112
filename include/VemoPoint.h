#pragma once

#include "VemoExport.h"

namespace vemo {

// A position in pixels; y grows downwards.
struct VEMO_API Point {
    float x;
    float y;

    Point() : x(0.0f), y(0.0f) {}
    Point(float px, float py) : x(px), y(py) {}
};

}  // namespace vemo
