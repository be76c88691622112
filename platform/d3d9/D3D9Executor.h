// What carries out the device's draws. The device keeps Direct3D's rules (states
// and their defaults, clipping and projection, loss and Reset, locking); an
// executor gets screen-space triangles, lines, fills and the state they draw
// with, in order. The software one is the exact reference; the OpenGL one
// batches draws for a GPU.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "win32/WinTypes.h"

namespace vemo_platform {

// What the device hands its executor: everything is in screen space and
// already follows Direct3D's states, so an executor needs no Direct3D header.
namespace draw {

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

// A rectangle [x0, x1) x [y0, y1) (within the target) filled with a colour
// and, or, a depth: Clear's work.
struct Fill {
    int x0, y0, x1, y1;
    bool color_on, depth_on;
    std::uint32_t color;
    std::uint16_t depth;
};

// Positions further out than this (2^21 pixels, far beyond the device's
// guard band) would overflow the software rasterizer's 64-bit edge
// arithmetic; every executor drops such primitives, so that all draw alike.
constexpr float MAX_COORDINATE = 2097152.0f;

// Whether a vertex can be drawn: every attribute finite, rhw positive and the
// position within MAX_COORDINATE. A triangle or line with any other vertex
// draws nothing.
inline bool drawable(const Vertex& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.rhw) &&
           std::isfinite(v.u) && std::isfinite(v.v) && v.rhw > 0.0f && std::fabs(v.x) <= MAX_COORDINATE &&
           std::fabs(v.y) <= MAX_COORDINATE;
}

// What carries out the device's draws (one per device).
class Executor {
public:
    virtual ~Executor() = default;

    // "software" or "opengl".
    virtual const char* name() const = 0;
    // The device or driver that draws, as a driver names it.
    virtual std::string renderer() const = 0;

    // The buffers drawn into: the colour memory is where read_back puts the
    // picture (and what the software executor draws into); a new size follows
    // a reset.
    virtual void set_target(const Target& target) = 0;
    virtual void set_state(const State& state, std::uint64_t version) = 0;
    virtual void triangle(const Vertex& a, const Vertex& b, const Vertex& c) = 0;
    virtual void line(const Vertex& a, const Vertex& b) = 0;
    virtual void fill(const Fill& fill) = 0;

    // Every draw so far has been carried out: what they read (textures, the
    // state) may change after this returns.
    virtual void finish() = 0;
    // finish(), and the target's colour memory holds the picture.
    virtual void read_back() = 0;
    // The caller wrote the target's colour memory: drawing goes on from it.
    virtual void write_back() = 0;
    // Shows the picture in the window itself; false leaves it to the caller
    // (the colour memory, after read_back, goes to the window's backend).
    virtual bool present(HWND window) = 0;
    // The same, scaled into `dest` of the window's client area with the
    // window's bar colour around it (backend::present_frame_into's rule).
    virtual bool present_into(HWND /*window*/, const RECT& /*dest*/) { return false; }
    // A texture is going away; the device has finished drawing first. (Its
    // texels changing shows in its revision.)
    virtual void forget_texture(const Texture* texture) = 0;

    // Draw calls handed to the GPU so far (0 for software).
    virtual std::uint64_t batches() const = 0;
};

}  // namespace draw

// The executor for a device drawing into `window` (may be null), by
// VEMO_RENDERER=software|gl|auto (auto by default): auto takes OpenGL only on a
// hardware driver. A failed OpenGL start falls back to software.
std::unique_ptr<draw::Executor> create_d3d9_executor(HWND window);
std::unique_ptr<draw::Executor> create_software_executor();
// Null with the reason in *error when OpenGL cannot draw in the window.
std::unique_ptr<draw::Executor> create_gl_executor(HWND window, std::string* error);

}  // namespace vemo_platform
