// bench_gl_sprites' scene in a page: the engine's quads (32 x 32 sprites
// from the 256 x 256 atlas, rotated, tinted, alpha-blended, point-sampled;
// one quad per call, a clear and a present per frame) on the canvas, through
// the executor VEMO_RENDERER picks (WebGL 2 or the software one). Each count
// draws a warm-up frame, then 60 frames and reads the back buffer once, so
// the time includes the GPU's work. Prints one line per count:
//   web_sprites: <executor> <width>x<height> <sprites> sprites: <ms> ms/frame, <n> per 16.7 ms
#include <emscripten.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <vector>

#include <Vemo.h>

#include "BenchAtlas.h"
#include "d3d9/D3D9.h"

namespace {

constexpr std::uint32_t TINT = 0xC8FFC080;

std::vector<vemo::Render_Quad> make_quads(int n, int width, int height, vemo::Render_Texture* atlas) {
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> px(0, static_cast<float>(width)), py(0, static_cast<float>(height)),
        angle(0, 6.2831853f);
    std::vector<vemo::Render_Quad> quads(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        vemo::Render_Quad& q = quads[static_cast<std::size_t>(i)];
        q.blend = vemo::BLEND_MULTIPLY_ALPHA;
        q.texture = atlas;
        const float cx = px(rng), cy = py(rng), a = angle(rng), c = std::cos(a), sn = std::sin(a);
        const float xs[4] = {-16, 16, 16, -16}, ys[4] = {-16, -16, 16, 16};
        const float u0 = (i % 8) * 32.0f / 256.0f, v0 = ((i / 8) % 8) * 32.0f / 256.0f, t = 32.0f / 256.0f;
        const float us[4] = {u0, u0 + t, u0 + t, u0}, vs[4] = {v0, v0, v0 + t, v0 + t};
        for (int k = 0; k < 4; ++k) {
            q.vertices[k].x = cx + xs[k] * c - ys[k] * sn;
            q.vertices[k].y = cy + xs[k] * sn + ys[k] * c;
            q.vertices[k].u = us[k];
            q.vertices[k].v = vs[k];
            q.vertices[k].color = TINT;
        }
    }
    return quads;
}

}  // namespace

int main() {
    const int width = 800, height = 600, frames = 60;
    std::ofstream("/tmp/web_sprites.cfg") << "<VemoConfig><Root Fps=\"1000\" /><Render Width=\"" << width
                                          << "\" Height=\"" << height
                                          << "\" Zbuffer=\"false\" TextureFilter=\"false\" /></VemoConfig>\n";
    try {
        vemo::Root root("/tmp/web_sprites.cfg");
        root.restore_config();
        root.initialise("web_sprites");
        auto* rs = static_cast<vemo::Render_System_D3d9*>(root.render_system());
        vemo::Render_Texture* atlas = vemo_bench::make_atlas(rs);
        vemo_platform::D3D9ExecutorInfo info;
        vemo_platform::D3D9_GetExecutorInfo(rs->device(), &info);
        for (int n : {2000, 5000, 7500, 10000}) {
            const std::vector<vemo::Render_Quad> quads = make_quads(n, width, height, atlas);
            auto frame = [&] {
                if (!rs->begin_scene()) return;
                rs->clear(0xFF202020);
                for (const auto& q : quads) rs->draw_quad(&q);
                rs->end_scene();
            };
            vemo_platform::D3D9Frame back;
            frame();
            vemo_platform::D3D9_GetBackBuffer(rs->device(), &back);
            const double start = emscripten_get_now();
            for (int i = 0; i < frames; ++i) frame();
            vemo_platform::D3D9_GetBackBuffer(rs->device(), &back);
            const double ms = (emscripten_get_now() - start) / frames;
            std::printf("web_sprites: %s %dx%d %d sprites: %.2f ms/frame, %.0f per 16.7 ms\n", info.name.c_str(), width,
                        height, n, ms, n * 16.7 / ms);
        }
        rs->destroy_all_textures();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "web_sprites: %s\n", e.what());
        return 1;
    }
    std::printf("web_sprites: done\n");
    return 0;
}
