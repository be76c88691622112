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
    // Changes whenever the texels do, for executors that keep a copy.
    std::uint64_t revision = 0;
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

// Attribute planes: value(px, py) = v0 + dx * (px - x0) + dy * (py - y0).
struct Plane {
    double v0, dx, dy;
    double at(double px, double py, double x0, double y0) const { return v0 + dx * (px - x0) + dy * (py - y0); }
};

// What the fast span of a row needs: affine texture coordinates, a wrapped
// power-of-two texture, stage 0 MODULATE or ADD with alpha MODULATE, alpha
// test GREATEREQUAL, one of three blends, constant depth.
struct Span_Params {
    const std::uint32_t* texels;
    std::uint32_t wmask, hmask;
    int wshift;
    std::int64_t du, dv;       // texel space, 32.32, per pixel
    std::int32_t c[4], dc[4];  // diffuse B, G, R, A in 16.16 at the triangle's first vertex, per pixel
    std::uint32_t alpha_ref;   // pixels with alpha >= ref pass
    std::uint16_t depth;       // written where pixels pass, when zdst is set
};
struct Triangle;
// Draws the rows [row0, row1] (within the triangle's) of a triangle on the fast path.
using Rows_Fn = void (*)(const Target& target, const Triangle& triangle, int row0, int row1);

// A triangle after set-up: everything its rows need, so that they can be
// drawn later, a band of rows at a time, on any thread. The state must
// outlive it. It starts a cache line, so that what the rows read takes as
// few lines as it can.
struct alignas(64) Triangle {
    // What every row reads comes first.
    const State* state;
    Rows_Fn fast;  // null: the general path
    int row0, row1, col0, col1;
    std::int64_t px[3], py[3];  // snapped to 1/256 pixel, clockwise on screen
    double x0, y0;              // origin of the planes
    Filter filter;
    bool affine, flat_color, uses_texture, flat_depth;
    std::uint16_t dz0;
    // Set when fast. Texture coordinates in 32.32 texel space at pixel (col0,
    // row0) and their steps per column and per row; the diffuse colour (16.16)
    // at the first vertex and its step per column.
    std::int64_t u_ref, v_ref, du, dv, du_row, dv_row;
    std::int32_t c[4], dc[4];
    // Set only where read: the texture planes when not fast, the colour planes
    // unless fast with one colour, depth unless it is flat, rhw unless the
    // triangle is affine.
    Plane pu, pv, pc[4], pz, q;
};

// Where a triangle lands: its vertices snapped to 1/256 pixel and put
// clockwise, and the rows and columns its pixel centres can reach within the
// clip rectangle. It points at the vertices it was worked out from.
struct Coverage {
    std::int64_t px[3], py[3];
    const Vertex* v[3];
    int row0, row1, col0, col1;
};
// False when the triangle covers nothing: not drawable, no area, culled or
// outside the clip rectangle.
bool cover_triangle(const State& state, const Vertex& a, const Vertex& b, const Vertex& c, Coverage& out);
// What of a covering triangle's set-up must happen in draw order: lowering
// target.depth_floor as setup_triangle does. A triangle set up later against
// the floor as it was before this call decides exactly as if set up now.
void order_triangle(const Target& target, const State& state, const Coverage& coverage);
// Sets a triangle up; false when it draws nothing. Keeps target.depth_floor
// up to date, so the rows never touch it.
bool setup_triangle(const Target& target, const State& state, const Vertex& a, const Vertex& b, const Vertex& c,
                    Triangle& out);
// The same for a covering triangle.
void setup_triangle(const Target& target, const State& state, const Coverage& coverage, Triangle& out);
// Draws the rows of a set-up triangle that lie in [y_begin, y_end).
void draw_rows(const Target& target, const Triangle& triangle, int y_begin, int y_end);
void draw_triangle(const Target& target, const State& state, const Vertex& a, const Vertex& b, const Vertex& c);

// Lowers target.depth_floor for a line about to be drawn.
void setup_line(const Target& target, const State& state, const Vertex& a, const Vertex& b);
// Draws the pixels of a line that lie in rows [y_begin, y_end); the depth
// floor is left to setup_line.
void draw_line(const Target& target, const State& state, const Vertex& a, const Vertex& b, int y_begin, int y_end);
void draw_line(const Target& target, const State& state, const Vertex& a, const Vertex& b);

// Whether a vertex can be drawn: every attribute finite, rhw positive and the
// position within the range the rasterizer's arithmetic holds. A triangle or
// line with any other vertex draws nothing.
bool drawable(const Vertex& v);

// The pixel operations, exposed for tests.
std::uint32_t modulate(std::uint32_t a, std::uint32_t b);
std::uint32_t sample(const Texture& texture, const State& state, Filter filter, double u, double v);

}  // namespace raster
}  // namespace vemo_platform
