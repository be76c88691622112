#pragma once

#include "VemoExport.h"

namespace vemo {

// An extent in pixels.
struct VEMO_API Size {
    float width;
    float height;

    Size() : width(0.0f), height(0.0f) {}
    Size(float w, float h) : width(w), height(h) {}
};

}  // namespace vemo
