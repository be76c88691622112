// Pre-transformed vertices for tests that draw straight through the device.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "d3d9/D3D9.h"

namespace vemo_test {

// Pixels, depth, rhw, colour, texture coordinate.
struct TVertex {
    float x, y, z, rhw;
    vemo_platform::DWORD color;
    float u, v;
};
constexpr vemo_platform::DWORD TVERTEX_FVF =
    vemo_platform::D3DFVF_XYZRHW | vemo_platform::D3DFVF_DIFFUSE | vemo_platform::D3DFVF_TEX1;

// Copies v into vb, the device's stream 0, and draws count primitives.
inline void draw_vertices(vemo_platform::IDirect3DDevice9* dev, vemo_platform::IDirect3DVertexBuffer9* vb,
                          vemo_platform::D3DPRIMITIVETYPE type, const std::vector<TVertex>& v, vemo_platform::UINT count) {
    void* p = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &p, 0), vemo_platform::D3D_OK);
    std::memcpy(p, v.data(), v.size() * sizeof(TVertex));
    vb->Unlock();
    ASSERT_EQ(dev->DrawPrimitive(type, 0, count), vemo_platform::D3D_OK);
}

}  // namespace vemo_test
