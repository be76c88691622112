// Quads on the software device, at 800 x 600 and 1920 x 1080 (headless window,
// point sampling):
//   DeviceSprites: 32 x 32 texels from a 256 x 256 atlas, rotated, tinted with
//     alpha 200, alpha-blended, each moved, turned and recoloured every frame,
//     all written into one vertex buffer and drawn with one call: the device's
//     own ceiling, which the engine's path (bench_sprites) is held against.
//   Sprites: the same through Render_System_D3d9::draw_quad, one call per quad
//     as the engine draws them.
//   Tiny: 4 x 4 texels (the per-quad cost).
//   Fill: full-screen alpha-blended quads.
// Time per iteration is one frame (a clear, the quads, a present),
// wall-clock (the device also draws on a worker thread); "per_16.7ms" is how
// many quads would fit in a 60 Hz frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <random>
#include <vector>

#include <Vemo.h>

#include "BenchAtlas.h"
#include "d3d9/D3D9.h"

namespace {

// A run at the wrong size would measure another benchmark: stop instead.
void require_back_buffer(vemo_platform::IDirect3DDevice9* dev, int width, int height) {
    vemo_platform::D3D9Frame frame;
    if (!vemo_platform::D3D9_GetBackBuffer(dev, &frame) || static_cast<int>(frame.width) != width ||
        static_cast<int>(frame.height) != height) {
        std::fprintf(stderr, "back buffer is %ux%u, not %dx%d\n", frame.width, frame.height, width, height);
        std::abort();
    }
}

struct Scene_Setup {
    std::unique_ptr<vemo::Root> root;
    vemo::Render_System_D3d9* rs = nullptr;
    vemo::Render_Texture* atlas = nullptr;

    explicit Scene_Setup(int width = 800, int height = 600) {
        setenv("VEMO_VIDEO", "headless", 0);
        setenv("VEMO_AUDIO", "null", 0);
        const std::filesystem::path config =
            std::filesystem::temp_directory_path() / ("vemo_bench_quads_" + std::to_string(width) + ".cfg");
        std::ofstream(config) << "<VemoConfig><Render Width=\"" << width << "\" Height=\"" << height
                              << "\" TextureFilter=\"false\"/></VemoConfig>";
        root = std::make_unique<vemo::Root>(config.string());
        root->restore_config();  // the constructor only names the file
        root->initialise("bench");
        rs = static_cast<vemo::Render_System_D3d9*>(root->render_system());
        require_back_buffer(rs->device(), width, height);
        atlas = vemo_bench::make_atlas(rs);
    }
    ~Scene_Setup() {
        rs->destroy_all_textures();
        root.reset();
    }
};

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

// Arguments: quads, then the back buffer's width (800: 800 x 600, 1920: 1920 x 1080).
int height_for(std::int64_t width) { return width == 1920 ? 1080 : 600; }

// The sprites of one frame as the device takes them: per sprite a position,
// an angle and a colour, changed every frame.
struct Moving_Sprite {
    float x, y, angle, spin;
    std::uint32_t color;
};

void BM_DeviceSprites32(benchmark::State& state) {
    using namespace vemo_platform;
    const int n = static_cast<int>(state.range(0)), width = static_cast<int>(state.range(1));
    const int height = height_for(width);
    Scene_Setup setup(width, height);
    IDirect3DDevice9* dev = setup.rs->device();
    struct Vertex {
        float x, y, z;
        std::uint32_t color;
        float u, v;
    };
    IDirect3DVertexBuffer9* vb = nullptr;
    IDirect3DIndexBuffer9* ib = nullptr;
    dev->CreateVertexBuffer(static_cast<UINT>(n * 4 * sizeof(Vertex)), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                            D3DPOOL_DEFAULT, &vb, nullptr);
    dev->CreateIndexBuffer(static_cast<UINT>(n * 6 * 4), D3DUSAGE_WRITEONLY, D3DFMT_INDEX32, D3DPOOL_DEFAULT, &ib,
                           nullptr);
    void* data = nullptr;
    ib->Lock(0, 0, &data, 0);
    auto* idx = static_cast<std::uint32_t*>(data);
    for (int i = 0; i < n; ++i) {
        const std::uint32_t b = static_cast<std::uint32_t>(i * 4), quad[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
        std::memcpy(idx + i * 6, quad, sizeof quad);
    }
    ib->Unlock();
    IDirect3DTexture9* tex = static_cast<vemo::Render_Texture_D3d9*>(setup.atlas)->get_direct_d3d9_texture();

    std::mt19937 rng(1);
    std::uniform_real_distribution<float> px(0, static_cast<float>(width)), py(0, static_cast<float>(height)),
        angle(0, 6.2831853f), spin(-0.05f, 0.05f);
    std::vector<Moving_Sprite> sprites(static_cast<std::size_t>(n));
    for (auto& s : sprites) s = Moving_Sprite{px(rng), py(rng), angle(rng), spin(rng), 0xC8FFC080};
    std::uint32_t frame = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (!setup.rs->begin_scene()) continue;
        setup.rs->clear(0xFF202020);
        ++frame;
        vb->Lock(0, 0, &data, D3DLOCK_DISCARD);
        auto* out = static_cast<Vertex*>(data);
        for (int i = 0; i < n; ++i) {
            Moving_Sprite& s = sprites[static_cast<std::size_t>(i)];
            s.angle += s.spin;
            s.x += s.spin * 4.0f;
            if (s.x < 0.0f) s.x += static_cast<float>(width);
            if (s.x > static_cast<float>(width)) s.x -= static_cast<float>(width);
            s.color = (s.color & 0xFFFFFF00u) | ((frame + static_cast<std::uint32_t>(i)) & 0xFFu);
            const float c = std::cos(s.angle), sn = std::sin(s.angle);
            const float xs[4] = {-16, 16, 16, -16}, ys[4] = {-16, -16, 16, 16};
            const float u0 = (i % 8) * 0.125f, v0 = ((i / 8) % 8) * 0.125f;
            const float us[4] = {u0, u0 + 0.125f, u0 + 0.125f, u0}, vs[4] = {v0, v0, v0 + 0.125f, v0 + 0.125f};
            for (int k = 0; k < 4; ++k) {
                out[i * 4 + k] = Vertex{s.x + xs[k] * c - ys[k] * sn, s.y + xs[k] * sn + ys[k] * c, 0.0f, s.color,
                                        us[k], vs[k]};
            }
        }
        vb->Unlock();
        dev->SetTexture(0, tex);
        dev->SetStreamSource(0, vb, 0, sizeof(Vertex));
        dev->SetIndices(ib);
        dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, static_cast<UINT>(n * 4), 0, static_cast<UINT>(n * 2));
        setup.rs->end_scene();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                           static_cast<double>(state.iterations());
    state.counters["per_16.7ms"] = static_cast<double>(n) * 0.0167 / seconds;
    dev->SetStreamSource(0, nullptr, 0, 0);
    dev->SetIndices(nullptr);
    dev->SetTexture(0, nullptr);
    vb->Release();
    ib->Release();
}
BENCHMARK(BM_DeviceSprites32)
    ->Args({10000, 800})
    ->Args({15000, 800})
    ->Args({10000, 1920})
    ->Args({15000, 1920})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Arguments: quads, the back buffer's width; size: the sprites' side, in
// pixels and texels.
void run_sprites(benchmark::State& state, float size) {
    const int width = static_cast<int>(state.range(1));
    Scene_Setup setup(width, height_for(width));
    const int n = static_cast<int>(state.range(0));
    const auto quads = vemo_bench::make_sprite_quads(n, size, size, setup.atlas, width, height_for(width));
    run_frames(state, quads, setup);
}

void BM_Sprites32(benchmark::State& state) { run_sprites(state, 32); }
BENCHMARK(BM_Sprites32)
    ->Args({1000, 800})
    ->Args({10000, 800})
    ->Args({10000, 1920})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_Sprites4(benchmark::State& state) { run_sprites(state, 4); }
BENCHMARK(BM_Sprites4)->Args({10000, 800})->Args({10000, 1920})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FullScreenFill(benchmark::State& state) {
    const int width = static_cast<int>(state.range(1));
    const float w = static_cast<float>(width), h = static_cast<float>(height_for(width));
    Scene_Setup setup(width, height_for(width));
    std::vector<vemo::Render_Quad> quads(static_cast<std::size_t>(state.range(0)));
    for (auto& q : quads) {
        q.texture = setup.atlas;
        const float xs[4] = {0, w, w, 0}, ys[4] = {0, 0, h, h}, us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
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
BENCHMARK(BM_FullScreenFill)
    ->Args({1, 800})
    ->Args({10, 800})
    ->Args({1, 1920})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
