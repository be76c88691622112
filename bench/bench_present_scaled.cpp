// Presenting a frame: an 800 x 600 game in an 800 x 600 window (unscaled, the
// engine's default) against the same game letter-boxed into a 1920 x 1080
// window, on each executor, side by side. The window is SDL's (the offscreen
// driver, Mesa's CPU OpenGL where there is no GPU). A frame is a clear, 100
// sprites and the present: the difference between the two rows of an
// executor is what scaling costs. The offscreen driver's OpenGL surface stays
// the display's size, which clips the 1080p blit: for the OpenGL rows run it
// on a 1920 x 1080 X display, e.g.
//   xvfb-run -s "-screen 0 1920x1080x24" env SDL_VIDEODRIVER=x11 bench_present_scaled
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <Vemo.h>

#include "BenchAtlas.h"
#include "d3d9/D3D9.h"
#include "win32/WinUser.h"

namespace {

namespace fs = std::filesystem;

void present_frames(benchmark::State& state, const char* renderer, bool scaled) {
    setenv("VEMO_VIDEO", "sdl", 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("VEMO_AUDIO", "null", 1);
    setenv("VEMO_RENDERER", renderer, 1);
    const fs::path config = fs::temp_directory_path() / "vemo_bench_present_scaled.cfg";
    std::ofstream(config) << "<VemoConfig><Root Fps=\"1000\" /><Render Width=\"800\" Height=\"600\" "
                             "TextureFilter=\"false\" /></VemoConfig>\n";
    {
        vemo::Root root(config.string());
        root.restore_config();
        if (scaled) {
            root.window_settings().kind = vemo::WINDOW_NORMAL;
            root.window_settings().resizable = true;
            root.window_settings().scale_mode = vemo::SCALE_LETTERBOX;
        }
        vemo::Render_Window* window = root.initialise("bench");
        auto* rs = static_cast<vemo::Render_System_D3d9*>(root.render_system());
        vemo_platform::D3D9ExecutorInfo info;
        vemo_platform::D3D9_GetExecutorInfo(rs->device(), &info);
        const std::string wanted = std::string(renderer) == "gl" ? "opengl" : "software";
        if (info.name != wanted) {
            state.SkipWithError(("the " + wanted + " executor did not start").c_str());
        } else {
            if (scaled) {
                auto hwnd = reinterpret_cast<vemo_platform::HWND>(static_cast<std::uintptr_t>(window->window_handle()));
                vemo_platform::SetWindowPos(hwnd, nullptr, 0, 0, 1920, 1080,
                                            vemo_platform::SWP_NOMOVE | vemo_platform::SWP_NOZORDER);
                vemo::Window_Event_Utilities::message_pump();
            }
            const vemo::Size client = window->client_size();
            const vemo::Rect picture = window->picture_rect();
            state.SetLabel(std::to_string(int(client.width)) + "x" + std::to_string(int(client.height)) +
                           (scaled ? " picture " + std::to_string(int(picture.get_width())) + "x" +
                                         std::to_string(int(picture.get_height()))
                                   : " unscaled"));
            vemo::Render_Texture* atlas = vemo_bench::make_atlas(rs);
            auto frame = [&] {
                if (!rs->begin_scene()) return;
                rs->clear(0xFF202020);
                for (int i = 0; i < 100; ++i) {
                    vemo::Render_Quad q{};
                    q.blend = vemo::BLEND_MULTIPLY_ALPHA;
                    q.texture = atlas;
                    const float x = static_cast<float>((i * 73) % 760), y = static_cast<float>((i * 41) % 560);
                    const float xs[4] = {x, x + 32, x + 32, x}, ys[4] = {y, y, y + 32, y + 32};
                    const float us[4] = {0, 0.125f, 0.125f, 0}, vs[4] = {0, 0, 0.125f, 0.125f};
                    for (int k = 0; k < 4; ++k) {
                        q.vertices[k].x = xs[k];
                        q.vertices[k].y = ys[k];
                        q.vertices[k].u = us[k];
                        q.vertices[k].v = vs[k];
                        q.vertices[k].color = 0xFFFFFFFF;
                    }
                    rs->draw_quad(&q);
                }
                rs->end_scene();
            };
            frame();
            for (auto _ : state) frame();
            state.SetItemsProcessed(state.iterations());
            rs->destroy_all_textures();
        }
    }
    unsetenv("VEMO_RENDERER");
}

void BM_SoftwareUnscaled(benchmark::State& state) { present_frames(state, "software", false); }
void BM_SoftwareScaled1080p(benchmark::State& state) { present_frames(state, "software", true); }
void BM_OpenGLUnscaled(benchmark::State& state) { present_frames(state, "gl", false); }
void BM_OpenGLScaled1080p(benchmark::State& state) { present_frames(state, "gl", true); }

BENCHMARK(BM_SoftwareUnscaled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoftwareScaled1080p)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenGLUnscaled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenGLScaled1080p)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
