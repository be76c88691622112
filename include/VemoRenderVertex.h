#pragma once

#include "VemoExport.h"

#include <cstdint>

namespace vemo {

// One vertex of the vertex stream: position, packed 0xAARRGGBB colour and
// texture coordinate, 24 bytes in the device's vertex layout.
struct VEMO_API Render_Vertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    std::uint32_t color = 0xFFFFFFFFu;
    float u = 0.0f;
    float v = 0.0f;
};

static_assert(sizeof(Render_Vertex) == 24, "Render_Vertex must match the 24-byte vertex stride");

}  // namespace vemo
