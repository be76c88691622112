// The sprite scene on each renderer, side by side in one run, in an SDL window
// (SDL's offscreen driver: Mesa's CPU OpenGL, llvmpipe, where there is no GPU):
//   Software: the engine's quads on the software device, each frame shown in
//     the window through SDL.
//   OpenGL: the same through the OpenGL executor.
//   Sdl2Peer: a plain SDL2 program drawing the same sprites with
//     SDL_RenderGeometry (SDL batches them), as another library would.
// Sprites: 32 x 32 texels from a 256 x 256 atlas, rotated, tinted, alpha 200,
// alpha-blended, point-sampled; a clear and a present per frame; the engine
// draws one quad per call, as its renderer does. Sizes: 800 x 600 and 1920 x
// 1080. "per_16.7ms" is how many sprites would fit in a 60 Hz frame;
// "draws_per_frame" the draw calls the GPU was handed per frame.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <Vemo.h>

#include "BenchAtlas.h"
#include "d3d9/D3D9.h"

namespace {

namespace fs = std::filesystem;

// Four corners of each sprite: position, texture coordinate; all tinted 0xC8FFC080.
struct Sprite_Corners {
    // Index k walks round the sprite's edge: top left, top right, bottom right, bottom left before
    // rotation, with y pointing down. The peer's index pattern depends on this order.
    float x[4], y[4], u[4], v[4];
};
constexpr std::uint32_t TINT = 0xC8FFC080;

// The generator has a fixed seed and draws x, y and angle in the same order for each sprite, so
// equal arguments give the same scene whichever renderer draws it. Only the centres are kept
// inside the window; corners may fall outside it.
std::vector<Sprite_Corners> make_sprites(int n, int width, int height) {
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> px(0, static_cast<float>(width)), py(0, static_cast<float>(height)),
        angle(0, 6.2831853f);
    std::vector<Sprite_Corners> sprites(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        Sprite_Corners& s = sprites[static_cast<std::size_t>(i)];
        const float cx = px(rng), cy = py(rng), a = angle(rng), c = std::cos(a), sn = std::sin(a);
        const float xs[4] = {-16, 16, 16, -16}, ys[4] = {-16, -16, 16, 16};
        // Sprites step through the 8 x 8 cells row by row and start again after 64. Sprite 10
        // takes column 2, row 1: u runs from 0.25 to 0.375 and v from 0.125 to 0.25.
        const float u0 = (i % 8) * 32.0f / 256.0f, v0 = ((i / 8) % 8) * 32.0f / 256.0f, t = 32.0f / 256.0f;
        const float us[4] = {u0, u0 + t, u0 + t, u0}, vs[4] = {v0, v0, v0 + t, v0 + t};
        for (int k = 0; k < 4; ++k) {
            // The corner offset is turned about the centre before the centre is added. With a
            // quarter turn, c = 0 and sn = 1, the corner (-16, -16) lands at (cx + 16, cy - 16).
            s.x[k] = cx + xs[k] * c - ys[k] * sn;
            s.y[k] = cy + xs[k] * sn + ys[k] * c;
            s.u[k] = us[k];
            s.v[k] = vs[k];
        }
    }
    return sprites;
}

// Has to run before a Root is made or SDL's video starts, since SDL picks its driver then. The
// last argument of setenv decides who wins: 1 replaces what the environment holds, 0 keeps an SDL
// driver chosen by whoever runs the benchmark.
void use_offscreen_window() {
    setenv("VEMO_VIDEO", "sdl", 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("VEMO_AUDIO", "null", 1);
}

// Call it straight after the timing loop: it reads the clock itself, so work done before the call
// would count as frame time.
void report(benchmark::State& state, int sprites, std::chrono::steady_clock::time_point start) {
    const double frame = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                         static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * sprites);
    // Scales the count by how often the mean frame fits in 16.7 ms: 5000 sprites in 8.35 ms give
    // 10000.
    state.counters["per_16.7ms"] = sprites * 0.0167 / frame;
}

// The engine, in an SDL window of the given size, with VEMO_RENDERER set.
struct Engine_Scene {
    fs::path config;
    std::unique_ptr<vemo::Root> root;
    // Plain pointers that this struct never deletes itself; rs is obtained from root and must not
    // be used once root is reset.
    vemo::Render_System_D3d9* rs = nullptr;
    vemo::Render_Texture* atlas = nullptr;
    std::string executor;

    Engine_Scene(const char* renderer, int width, int height) {
        use_offscreen_window();
        // Set before the Root is constructed, so that the choice is in place when the renderer
        // starts.
        setenv("VEMO_RENDERER", renderer, 1);
        config = fs::temp_directory_path() / ("vemo_bench_gl_" + std::to_string(width) + ".cfg");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // Root gets its path. The texture filter is off to match the peer's nearest sampling.
        std::ofstream(config) << "<VemoConfig><Root Fps=\"1000\" /><Render Width=\"" << width << "\" Height=\""
                              << height << "\" Zbuffer=\"false\" TextureFilter=\"false\" /></VemoConfig>\n";
        root = std::make_unique<vemo::Root>(config.string());
        root->restore_config();
        root->initialise("bench");
        // An unchecked downcast: make_atlas and the executor queries need the Direct3D 9 class for
        // its device().
        rs = static_cast<vemo::Render_System_D3d9*>(root->render_system());
        atlas = vemo_bench::make_atlas(rs);
        vemo_platform::D3D9ExecutorInfo info;
        vemo_platform::D3D9_GetExecutorInfo(rs->device(), &info);
        executor = info.name;
    }
    // The textures go while the render system still exists, then the Root. The variable is cleared
    // last so that the choice of renderer does not carry over to later benchmarks.
    ~Engine_Scene() {
        rs->destroy_all_textures();
        root.reset();
        unsetenv("VEMO_RENDERER");
    }
    // A running count, so callers subtract two readings to get the draws between them.
    std::uint64_t batches() const {
        vemo_platform::D3D9ExecutorInfo info;
        vemo_platform::D3D9_GetExecutorInfo(rs->device(), &info);
        return info.batches;
    }
};

void engine_frames(benchmark::State& state, const char* renderer, int width, int height) {
    Engine_Scene scene(renderer, width, height);
    // The executor reports a different name from the one requested: "gl" must come back as
    // "opengl". The comparison keeps one renderer's times from being published under another's
    // name.
    const std::string wanted = std::string(renderer) == "gl" ? "opengl" : "software";
    if (scene.executor != wanted) {
        state.SkipWithError(("the " + wanted + " executor did not start").c_str());
        return;
    }
    const int n = static_cast<int>(state.range(0));
    // The quads are filled once, ahead of the clock, so the loop times clearing, submitting and
    // presenting but not building the scene.
    std::vector<vemo::Render_Quad> quads(static_cast<std::size_t>(n));
    const auto sprites = make_sprites(n, width, height);
    for (int i = 0; i < n; ++i) {
        vemo::Render_Quad& q = quads[static_cast<std::size_t>(i)];
        q.blend = vemo::BLEND_MULTIPLY_ALPHA;
        q.texture = scene.atlas;
        for (int k = 0; k < 4; ++k) {
            q.vertices[k].x = sprites[static_cast<std::size_t>(i)].x[k];
            q.vertices[k].y = sprites[static_cast<std::size_t>(i)].y[k];
            q.vertices[k].u = sprites[static_cast<std::size_t>(i)].u[k];
            q.vertices[k].v = sprites[static_cast<std::size_t>(i)].v[k];
            q.vertices[k].color = TINT;
        }
    }
    auto frame = [&] {  // end_scene presents
        if (!scene.rs->begin_scene()) return;
        scene.rs->clear(0xFF202020);
        for (const auto& q : quads) scene.rs->draw_quad(&q);
        scene.rs->end_scene();
    };
    frame();  // textures up, buffers made
    // Another size would change the number of pixels filled and make the label below wrong.
    vemo_platform::D3D9Frame back;
    vemo_platform::D3D9_GetBackBuffer(scene.rs->device(), &back);
    if (back.width != static_cast<unsigned>(width) || back.height != static_cast<unsigned>(height)) {
        state.SkipWithError("the back buffer is not the size asked for");
        return;
    }
    state.SetLabel(std::to_string(width) + "x" + std::to_string(height));
    // Read after the warm-up frame, so that frame's draws stay out of the average. A rise of 200
    // over 100 iterations gives 2 draws per frame.
    const std::uint64_t batches_before = scene.batches();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) frame();
    report(state, n, start);
    state.counters["draws_per_frame"] =
        static_cast<double>(scene.batches() - batches_before) / static_cast<double>(state.iterations());
}

void BM_Software(benchmark::State& state) { engine_frames(state, "software", 800, 600); }
void BM_OpenGL(benchmark::State& state) { engine_frames(state, "gl", 800, 600); }
void BM_Software1080p(benchmark::State& state) { engine_frames(state, "software", 1920, 1080); }
void BM_OpenGL1080p(benchmark::State& state) { engine_frames(state, "gl", 1920, 1080); }

// The peer: SDL2's own renderer, all sprites in one SDL_RenderGeometry call.
void BM_Sdl2Peer(benchmark::State& state) {
    use_offscreen_window();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    const int width = 800, height = 600;
    SDL_Window* window = SDL_CreateWindow("peer", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    // Index -1 lets SDL take the first driver that meets the flags; the label set later tells
    // which one it was. Without a window this step is skipped, leaving SDL's error from the window
    // for the message.
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!renderer) {
        state.SkipWithError(SDL_GetError());
        if (window) SDL_DestroyWindow(window);
        return;
    }
    // ARGB8888 is a packed 32-bit format with alpha in the top byte, the layout atlas_texel
    // returns.
    SDL_Texture* atlas = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 256, 256);
    std::vector<std::uint32_t> texels(256 * 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) texels[static_cast<std::size_t>(y) * 256 + x] = vemo_bench::atlas_texel(x, y);
    SDL_UpdateTexture(atlas, nullptr, texels.data(), 256 * 4);
    SDL_SetTextureBlendMode(atlas, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(atlas, SDL_ScaleModeNearest);

    const int n = static_cast<int>(state.range(0));
    const auto sprites = make_sprites(n, width, height);
    std::vector<SDL_Vertex> vertices(static_cast<std::size_t>(n) * 4);
    std::vector<int> indices(static_cast<std::size_t>(n) * 6);
    // The same colour as TINT, with alpha moved from first place to last.
    const SDL_Color tint{0xFF, 0xC0, 0x80, 0xC8};
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < 4; ++k) {
            const Sprite_Corners& s = sprites[static_cast<std::size_t>(i)];
            vertices[static_cast<std::size_t>(i) * 4 + k] = SDL_Vertex{{s.x[k], s.y[k]}, tint, {s.u[k], s.v[k]}};
        }
        // Two triangles share the diagonal from corner 0 to corner 2. Sprite 2 has base 8 and gets
        // 8, 9, 10 and 8, 10, 11.
        const int base = i * 4, quad[6] = {0, 1, 2, 0, 2, 3};
        for (int k = 0; k < 6; ++k) indices[static_cast<std::size_t>(i) * 6 + k] = base + quad[k];
    }
    auto frame = [&] {
        // SDL_RenderClear fills with the current draw colour, here the same dark grey as the
        // engine's clear.
        SDL_SetRenderDrawColor(renderer, 0x20, 0x20, 0x20, 0xFF);
        SDL_RenderClear(renderer);
        SDL_RenderGeometry(renderer, atlas, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                           static_cast<int>(indices.size()));
        SDL_RenderPresent(renderer);
    };
    // One frame before the clock starts, as in engine_frames, keeps first-use costs out of the
    // figures.
    frame();
    SDL_RendererInfo info;
    SDL_GetRendererInfo(renderer, &info);
    state.SetLabel(info.name);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) frame();
    report(state, n, start);
    // The texture goes before its renderer, because destroying a renderer also frees its textures.
    SDL_DestroyTexture(atlas);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
}

// Real time, because CPU time of the main thread would miss work done by a GPU or by a software
// rasteriser's threads.
BENCHMARK(BM_Software)->Arg(2000)->Arg(5000)->Arg(7500)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenGL)->Arg(2000)->Arg(5000)->Arg(7500)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sdl2Peer)->Arg(2000)->Arg(5000)->Arg(7500)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Software1080p)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenGL1080p)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
