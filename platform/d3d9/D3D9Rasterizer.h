// The software rasterizer under the Direct3D 9 device: triangles and lines in
// screen space, with Direct3D 9's coverage, texturing and blending rules.
#pragma once

#include <cstdint>

namespace vemo_platform {
namespace raster {

// A vertex after transformation and viewport mapping: x, y in pixels (pixel
// centres on integers), z in 0..1, rhw = 1 / clip-space w.
struct Vertex {
    float x, y, z, rhw;
    std::uint32_t color;  // 0xAARRGGBB
    float u, v;
};

// A texture as the sampler reads it: 0xAARRGGBB texels, rows of width texels.
struct Texture {
    const std::uint32_t* texels = nullptr;
    int width = 0;
    int height = 0;
};

enum class Filter { POINT, LINEAR };
enum class Address { WRAP, MIRROR, CLAMP, BORDER };
enum class Arg { DIFFUSE, TEXTURE, TFACTOR };
enum class Op { DISABLE, SELECTARG1, SELECTARG2, MODULATE, MODULATE2X, MODULATE4X, ADD, ADDSIGNED, SUBTRACT };
enum class Cmp { NEVER, LESS, EQUAL, LESSEQUAL, GREATER, NOTEQUAL, GREATEREQUAL, ALWAYS };
enum class Factor { ZERO, ONE, SRCCOLOR, INVSRCCOLOR, SRCALPHA, INVSRCALPHA, DESTALPHA, INVDESTALPHA, DESTCOLOR,
                    INVDESTCOLOR, SRCALPHASAT };
enum class BlendOp { ADD, SUBTRACT, REVSUBTRACT, MIN, MAX };

struct Arg_Spec {
    Arg arg = Arg::DIFFUSE;
    bool complement = false;
    bool alpha_replicate = false;
};

// Everything a draw needs, gathered from the device's states.
struct State {
    // Clip rectangle (the viewport), inclusive-exclusive pixel bounds.
    int clip_x0 = 0, clip_y0 = 0, clip_x1 = 0, clip_y1 = 0;

    const Texture* texture = nullptr;  // null: the texture argument reads opaque white
    Filter mag_filter = Filter::POINT;
    Filter min_filter = Filter::POINT;
    Address address_u = Address::WRAP;
    Address address_v = Address::WRAP;
    std::uint32_t border_color = 0;

    Op color_op = Op::MODULATE;
    Arg_Spec color_arg1{Arg::TEXTURE}, color_arg2{Arg::DIFFUSE};
    Op alpha_op = Op::SELECTARG1;
    Arg_Spec alpha_arg1{Arg::TEXTURE}, alpha_arg2{Arg::DIFFUSE};
    std::uint32_t texture_factor = 0xFFFFFFFFu;

    bool alpha_test = false;
    Cmp alpha_func = Cmp::ALWAYS;
    std::uint32_t alpha_ref = 0;

    bool blend = false;
    Factor src_blend = Factor::ONE;
    Factor dest_blend = Factor::ZERO;
    BlendOp blend_op = BlendOp::ADD;
    std::uint32_t color_write_mask = 0xF;  // bit 0 red, 1 green, 2 blue, 3 alpha

    bool depth_test = false;  // a depth buffer is present and enabled
    bool depth_write = true;
    Cmp depth_func = Cmp::LESSEQUAL;

    bool flat_shading = false;
    int cull = 0;  // 0 none, 1 cull clockwise, 2 cull counter-clockwise
    bool last_pixel = true;
};

struct Target {
    std::uint32_t* color = nullptr;
    int pitch = 0;  // in pixels
    std::uint16_t* depth = nullptr;
    int width = 0;
    int height = 0;
    // The smallest depth value anywhere in the depth buffer (or below it): a
    // constant-depth triangle at or below it passes LESSEQUAL everywhere.
    std::uint16_t* depth_floor = nullptr;
};

void draw_triangle(const Target& target, const State& state, const Vertex& a, const Vertex& b, const Vertex& c);
void draw_line(const Target& target, const State& state, const Vertex& a, const Vertex& b);

// The pixel operations, exposed for tests.
std::uint32_t modulate(std::uint32_t a, std::uint32_t b);
std::uint32_t sample(const Texture& texture, const State& state, Filter filter, double u, double v);

}  // namespace raster
}  // namespace vemo_platform
