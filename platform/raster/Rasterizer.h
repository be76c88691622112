// The software rasterizer: triangles and lines in screen space, with Direct3D
// 9's coverage, texturing and blending rules, drawn from the executor seam's
// types.
#pragma once

#include <cstdint>

#include "d3d9/D3D9Executor.h"

namespace vemo_platform {
namespace raster {

// The draw types are the device's: the executor seam declares them.
using draw::Address;
using draw::Arg;
using draw::Arg_Spec;
using draw::BlendOp;
using draw::Cmp;
using draw::Factor;
using draw::Filter;
using draw::Op;
using draw::State;
using draw::Target;
using draw::Texture;
using draw::Vertex;
using draw::drawable;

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

// A texel as the sampler reads it (the tests check it against exact values).
std::uint32_t sample(const Texture& texture, const State& state, Filter filter, double u, double v);

}  // namespace raster
}  // namespace vemo_platform
