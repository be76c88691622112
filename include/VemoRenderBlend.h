#pragma once

namespace vemo {

// How a quad's vertex colour meets its texture (bit 0) and the frame (bit 1).
enum Render_Blend {
    BLEND_MULTIPLY_ADDITIVE = 0,
    BLEND_ADD_ADDITIVE = 1,
    BLEND_MULTIPLY_ALPHA = 2,
    BLEND_ADD_ALPHA = 3
};

}  // namespace vemo
