// From the bound vertex stream to the executor's screen-space primitives: the
// vertex format's layout, fetch, the world-view-projection transform,
// clipping, the viewport mapping, and a small cache so that the primitives of
// one draw read and transform a shared vertex once.
#pragma once

#include <cstdint>
#include <vector>

#include "d3d9/D3D9.h"
#include "d3d9/D3D9DeviceState.h"
#include "d3d9/D3D9Executor.h"

namespace vemo_platform::d3d9 {

class Vertex_Path {
public:
    // Reads the vertex format (FVF) and stage 0's texture coordinate index
    // into a layout; false for a format that cannot be drawn.
    bool decode_layout(const Device_State& state);
    // Hands the executor count primitives of the type, their vertices read
    // through the index buffer (if any) from the bound stream; the layout is
    // decoded. D3DERR_INVALIDCALL for a type the device does not draw.
    HRESULT draw(const Device_State& state, draw::Executor& executor, D3DPRIMITIVETYPE type, const Index_Buffer* ib,
                 INT base, UINT start, UINT count);

private:
    // A vertex in clip space, as the clipper interpolates it.
    struct Clip_Vertex {
        double x, y, z, w;
        double c[4];  // B, G, R, A; set only once clipping has blended the colour
        double u, v;
        // The colour as read, while no clipping has blended it.
        std::uint32_t color;
        bool color_exact;
        double channel(int k) const { return color_exact ? static_cast<double>((color >> (8 * k)) & 0xFF) : c[k]; }
    };

    // A vertex of a draw call, read once and shared by the primitives that use it.
    struct Vertex_Slot {
        std::int64_t index = -1;
        std::uint64_t call = 0;  // the draw call that read it: slots of earlier calls are stale
        Clip_Vertex clip;
        unsigned code;  // the clipper's outside bits
        bool projected;
        draw::Vertex screen;
    };

    // Where a vertex's parts sit, in bytes from its start (-1: absent).
    struct Layout {
        bool rhw = false;
        int diffuse = -1;
        int texcoord = -1;
        UINT size = 0;
    };

    void begin(const Device_State& state, draw::Executor& executor);
    void update_mvp(const Device_State& state);
    bool fetch(std::int64_t index, Clip_Vertex& out) const;
    draw::Vertex project(const Clip_Vertex& c) const;
    unsigned outcode(const Clip_Vertex& c) const;
    static double plane_distance(const Clip_Vertex& c, int plane);
    static Clip_Vertex lerp(const Clip_Vertex& a, const Clip_Vertex& b, double t);
    const draw::Vertex& screen(Vertex_Slot& v) const;
    void triangle(Vertex_Slot& va, Vertex_Slot& vb, Vertex_Slot& vc);
    void line(const Clip_Vertex& a, const Clip_Vertex& b);

    Layout layout_;
    bool layout_valid_ = false;
    DWORD layout_fvf_ = 0, layout_index_ = 0;
    double mvp_[4][4] = {};
    std::uint64_t mvp_version_ = 0;  // the transforms' version mvp_ was made from
    static constexpr std::size_t VERTEX_CACHE = 16;
    Vertex_Slot cache_[VERTEX_CACHE];
    std::uint64_t draw_calls_ = 0;

    // What the draw under way reads, taken from the device's state.
    draw::Executor* executor_ = nullptr;
    const std::vector<std::uint8_t>* stream_ = nullptr;
    UINT stream_offset_ = 0, stream_stride_ = 0;
    D3DVIEWPORT9 viewport_{};
    bool clipping_ = true;
    bool lighting_ = false;
    bool lit_vertex_alpha_ = false;  // lighting keeps the vertex alpha
};

}  // namespace vemo_platform::d3d9
