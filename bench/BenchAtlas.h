// The sprite atlas the drawing benchmarks share: 256 x 256 texels, 8 x 8
// cells of 32 x 32 with soft round alpha edges.
#pragma once

#include <algorithm>
#include <cstdint>

#include <Vemo.h>

#include "d3d9/D3D9.h"

namespace vemo_bench {

inline std::uint32_t atlas_texel(int x, int y) {
    const int dx = x % 32 - 16, dy = y % 32 - 16;
    const int a = std::max(0, 255 - (dx * dx + dy * dy));
    return (static_cast<std::uint32_t>(a) << 24) | ((x * 7) & 0xFF) << 16 | ((y * 5) & 0xFF) << 8 | 0x80;
}

// The atlas as a texture of the renderer's device.
inline vemo::Render_Texture* make_atlas(vemo::Render_System_D3d9* rs) {
    vemo_platform::IDirect3DTexture9* tex = nullptr;
    rs->device()->CreateTexture(256, 256, 1, 0, vemo_platform::D3DFMT_A8R8G8B8, vemo_platform::D3DPOOL_MANAGED, &tex,
                                nullptr);
    vemo_platform::D3DLOCKED_RECT r;
    tex->LockRect(0, &r, nullptr, 0);
    for (int y = 0; y < 256; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<char*>(r.pBits) + y * r.Pitch);
        for (int x = 0; x < 256; ++x) row[x] = atlas_texel(x, y);
    }
    tex->UnlockRect(0);
    vemo::Render_Texture* atlas = rs->create_texture();
    static_cast<vemo::Render_Texture_D3d9*>(atlas)->set_direct_d3d9_texture(tex);
    tex->Release();
    return atlas;
}

}  // namespace vemo_bench
