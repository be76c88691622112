// Pre-transformed vertices for tests that draw straight through the device.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Platform.h"

namespace vemo_test {

// The Direct3D names as both platforms spell them (see Platform.h).
namespace d3d9_vertices {

using namespace vemo_platform;

// Pixels, depth, rhw, colour, texture coordinate.
struct TVertex {
    float x, y, z, rhw;
    DWORD color;
    float u, v;
};
constexpr DWORD TVERTEX_FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Copies v into vb, the device's stream 0, and draws count primitives.
inline void draw_vertices(IDirect3DDevice9* dev, IDirect3DVertexBuffer9* vb, D3DPRIMITIVETYPE type,
                          const std::vector<TVertex>& v, UINT count) {
    void* p = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
    std::memcpy(p, v.data(), v.size() * sizeof(TVertex));
    vb->Unlock();
    ASSERT_EQ(dev->DrawPrimitive(type, 0, count), D3D_OK);
}

// A windowed device of w x h with an X8R8G8B8 back buffer, copied at Present,
// and a 16-bit depth buffer: the device the drawing tests compare.
inline D3DPRESENT_PARAMETERS windowed_parameters(UINT w, UINT h, HWND window = nullptr) {
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = w;
    pp.BackBufferHeight = h;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    pp.hDeviceWindow = window;
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D16;
    return pp;
}

}  // namespace d3d9_vertices

using d3d9_vertices::draw_vertices;
using d3d9_vertices::windowed_parameters;
using d3d9_vertices::TVertex;
using d3d9_vertices::TVERTEX_FVF;

}  // namespace vemo_test
