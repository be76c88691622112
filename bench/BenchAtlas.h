// The sprite atlas the drawing benchmarks share: 256 x 256 texels, 8 x 8
// cells of 32 x 32 with soft round alpha edges; and their scene of sprites
// from it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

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

// n sprites of size x size pixels showing texels x texels of an atlas cell,
// scattered over width x height at random angles (the same every run),
// tinted with alpha 200 and alpha-blended.
inline std::vector<vemo::Render_Quad> make_sprite_quads(int n, float size, float texels,
                                                         vemo::Render_Texture* atlas, int width = 800, int height = 600) {
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> px(0, static_cast<float>(width)), py(0, static_cast<float>(height)),
        angle(0, 6.2831853f);
    std::vector<vemo::Render_Quad> quads(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        vemo::Render_Quad& q = quads[static_cast<std::size_t>(i)];
        q.blend = vemo::BLEND_MULTIPLY_ALPHA;
        q.texture = atlas;
        const float cx = px(rng), cy = py(rng), a = angle(rng), c = std::cos(a), s = std::sin(a);
        const float h = size * 0.5f;
        const float xs[4] = {-h, h, h, -h}, ys[4] = {-h, -h, h, h};
        const float u0 = (i % 8) * 32.0f / 256.0f, v0 = ((i / 8) % 8) * 32.0f / 256.0f, t = texels / 256.0f;
        const float us[4] = {u0, u0 + t, u0 + t, u0}, vs[4] = {v0, v0, v0 + t, v0 + t};
        for (int k = 0; k < 4; ++k) {
            q.vertices[k].x = cx + xs[k] * c - ys[k] * s;
            q.vertices[k].y = cy + xs[k] * s + ys[k] * c;
            q.vertices[k].color = 0xC8FFC080;  // alpha 200
            q.vertices[k].u = us[k];
            q.vertices[k].v = vs[k];
        }
    }
    return quads;
}

}  // namespace vemo_bench
