#pragma once

namespace vemo {

// How a quad's or line's colour is combined. Bit 0: the vertex colour is
// multiplied with (0) or added to (1) the texture colour. Bit 1: the result is
// added to the frame (0) or alpha-blended over it (1). Other values change no
// state: the mode set last stays in force.
enum Render_Blend : unsigned int {
    BLEND_MULTIPLY_ADDITIVE = 0,
    BLEND_ADD_ADDITIVE = 1,
    BLEND_MULTIPLY_ALPHA = 2,
    BLEND_ADD_ALPHA = 3,
};

}  // namespace vemo
