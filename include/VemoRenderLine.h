#pragma once

#include "VemoExport.h"

#include "VemoRenderBlend.h"
#include "VemoRenderVertex.h"

namespace vemo {

// One coloured line, drawn without a texture.
struct VEMO_API Render_Line {
    Render_Blend blend = BLEND_MULTIPLY_ALPHA;
    Render_Vertex vertices[2];
};

}  // namespace vemo
