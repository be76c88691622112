// bench_gl_sprites' scene in a page: the engine's quads (32 x 32 sprites
// from the 256 x 256 atlas, rotated, tinted, alpha-blended, point-sampled;
// one quad per call, a clear and a present per frame) on the canvas, through
// the executor VEMO_RENDERER picks (WebGL 2 or the software one). Each count
// draws a warm-up frame, then 60 frames and reads the back buffer once, so
// the time includes the GPU's work. Prints one line per count:
//   web_sprites: <executor> <width>x<height> <sprites> sprites: <ms> ms/frame, <n> per 16.7 ms
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

#include <Vemo.h>

#include "BenchAtlas.h"
#include "d3d9/D3D9.h"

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
            const std::vector<vemo::Render_Quad> quads = vemo_bench::make_sprite_quads(n, 32, 32, atlas, width, height);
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
