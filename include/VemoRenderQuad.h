#pragma once

#include "VemoExport.h"

#include "VemoPrerequisites.h"
#include "VemoRenderBlend.h"
#include "VemoRenderVertex.h"

namespace vemo {

// One textured, coloured quad: vertices top-left, top-right, bottom-right,
// bottom-left, drawn as the triangles (0, 1, 2) and (2, 3, 0). A null texture
// draws the quad untextured.
struct VEMO_API Render_Quad {
    Render_Blend blend = BLEND_MULTIPLY_ALPHA;
    Render_Vertex vertices[4];
    Render_Texture* texture = nullptr;
};

}  // namespace vemo
