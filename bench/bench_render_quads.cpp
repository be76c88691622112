// Quads through Render_System_D3d9::draw_quad, one call per quad as the engine
// draws them, on the software device at 800 x 600 (headless window).
//   Sprites: 32 x 32 texels from a 256 x 256 atlas, rotated, colour-modulated
//   with alpha 200, alpha-blended, point-filtered; a clear and a present per frame.
//   Tiny: the same with 4 x 4 texels (the per-quad cost).
//   Fill: full-screen alpha-blended quads.
// Time per iteration is one frame, wall-clock (the device also draws on a
// worker thread); "per_16.7ms" is how many quads would fit in a 60 Hz frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include <Vemo.h>

#include "d3d9/D3D9.h"

namespace {

struct Scene_Setup {
    std::unique_ptr<vemo::Root> root;
    vemo::Render_System_D3d9* rs = nullptr;
    vemo::Render_Texture* atlas = nullptr;

    Scene_Setup() {
        setenv("VEMO_VIDEO", "headless", 0);
        setenv("VEMO_AUDIO", "null", 0);
        root = std::make_unique<vemo::Root>("no-such-config.cfg");
        root->initialise("bench");
        rs = static_cast<vemo::Render_System_D3d9*>(root->render_system());
        // A 256 x 256 atlas of 8 x 8 sprites with soft alpha edges.
        vemo_platform::IDirect3DTexture9* tex = nullptr;
        rs->device()->CreateTexture(256, 256, 1, 0, vemo_platform::D3DFMT_A8R8G8B8, vemo_platform::D3DPOOL_MANAGED,
                                    &tex, nullptr);
        vemo_platform::D3DLOCKED_RECT r;
        tex->LockRect(0, &r, nullptr, 0);
        for (int y = 0; y < 256; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<char*>(r.pBits) + y * r.Pitch);
            for (int x = 0; x < 256; ++x) {
                const int dx = x % 32 - 16, dy = y % 32 - 16;
                const int a = std::max(0, 255 - (dx * dx + dy * dy));
                row[x] = (static_cast<std::uint32_t>(a) << 24) | ((x * 7) & 0xFF) << 16 | ((y * 5) & 0xFF) << 8 | 0x80;
            }
        }
        tex->UnlockRect(0);
        atlas = rs->create_texture();
        static_cast<vemo::Render_Texture_D3d9*>(atlas)->set_direct_d3d9_texture(tex);
        tex->Release();
    }
    ~Scene_Setup() {
        rs->destroy_all_textures();
        root.reset();
    }
};

std::vector<vemo::Render_Quad> make_sprites(int n, float size, float texels, vemo::Render_Texture* atlas) {
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> px(0, 800), py(0, 600), angle(0, 6.2831853f);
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

void run_frames(benchmark::State& state, const std::vector<vemo::Render_Quad>& quads, Scene_Setup& setup) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (!setup.rs->begin_scene()) continue;
        setup.rs->clear(0xFF202020);
        for (const auto& q : quads) setup.rs->draw_quad(&q);
        setup.rs->end_scene();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(quads.size()));
    const double frame = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                         static_cast<double>(state.iterations());
    state.counters["per_16.7ms"] = static_cast<double>(quads.size()) * 0.0167 / frame;
}

void BM_Sprites32(benchmark::State& state) {
    Scene_Setup setup;
    const auto quads = make_sprites(static_cast<int>(state.range(0)), 32, 32, setup.atlas);
    run_frames(state, quads, setup);
}
BENCHMARK(BM_Sprites32)->Arg(1000)->Arg(4000)->Arg(7000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Sprites4(benchmark::State& state) {
    Scene_Setup setup;
    const auto quads = make_sprites(static_cast<int>(state.range(0)), 4, 4, setup.atlas);
    run_frames(state, quads, setup);
}
BENCHMARK(BM_Sprites4)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FullScreenFill(benchmark::State& state) {
    Scene_Setup setup;
    std::vector<vemo::Render_Quad> quads(static_cast<std::size_t>(state.range(0)));
    for (auto& q : quads) {
        q.texture = setup.atlas;
        const float xs[4] = {0, 800, 800, 0}, ys[4] = {0, 0, 600, 600}, us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
        for (int k = 0; k < 4; ++k) {
            q.vertices[k].x = xs[k];
            q.vertices[k].y = ys[k];
            q.vertices[k].u = us[k];
            q.vertices[k].v = vs[k];
            q.vertices[k].color = 0xC8FFFFFF;
        }
    }
    run_frames(state, quads, setup);
}
BENCHMARK(BM_FullScreenFill)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
