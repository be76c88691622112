// N animated sprites (figures of 8 plates, looping) updated and drawn per frame:
// through the software Direct3D device, and with a renderer that discards the
// quads, which leaves the engine's own cost per sprite.
// SceneSprites32: the engine's path at full load, held against the device's
// own ceiling (BM_DeviceSprites32 of bench_render_quads, the same scene): N
// sprites of 32 x 32 texels, each moved, turned and recoloured every frame,
// alpha-blended, point-sampled, at 800 x 600 or 1920 x 1080; "per_16.7ms" is
// how many would fit in a 60 Hz frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <Vemo.h>

#include "d3d9/D3D9.h"

#include "stb_image_write.h"

namespace {

namespace fs = std::filesystem;

// A renderer that takes every quad and draws nothing.
class Null_Render_System : public vemo::Render_System {
public:
    vemo::Render_Window* initialise(const std::string&) override { return nullptr; }
    void shutdown() override {}
    bool zbuffer() const override { return false; }
    void set_zbuffer(bool) override {}
    bool texture_filter() const override { return false; }
    void set_texture_filter(bool) override {}
    void set_world_matrix(const float*) override {}
    void set_view_matrix(const float*) override {}
    void set_projection_matrix(const float*) override {}
    // Must be true: both frame() methods return at once on false, and nothing would be updated or
    // drawn.
    bool begin_scene() override { return true; }
    void end_scene() override {}
    void clear(unsigned long) override {}
    void draw_line(const vemo::Render_Line*) override {}
    void draw_reserved(const void*) override {}
    // Reads one coordinate of each quad and keeps the latest, which BM_AnimatedSpritesEngineOnly
    // passes to DoNotOptimize so that the value counts as used.
    void draw_quad(const vemo::Render_Quad* quad) override { last_ = quad->vertices[0].x; }
    // No texture can come from this renderer, so assets have to be loaded through the real one
    // before this one is swapped in.
    vemo::Render_Texture* create_texture(const std::string&, const std::string&) override { return nullptr; }
    vemo::Render_Texture* create_texture() override { return nullptr; }
    void destroy_texture(vemo::Render_Texture*) override {}
    void destroy_all_textures() override {}
    vemo_platform::IDirect3DDevice9* device() override { return nullptr; }
    float last_ = 0.0f;
};

// The temporary stream closes at the end of the statement, so the file is complete when the call
// returns.
void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

// One imageset of 8 cells of 32 x 32 and a figure that loops through them.
fs::path write_assets() {
    const fs::path dir = fs::temp_directory_path() / "vemo_bench_sprites";
    fs::create_directories(dir);
    std::vector<unsigned char> pixels(256 * 32 * 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 256; ++x) {
            unsigned char* p = &pixels[(y * 256 + x) * 4];
            p[0] = static_cast<unsigned char>(x);
            p[1] = static_cast<unsigned char>(y * 8);
            // Constant within a cell, so each of the 8 cells has its own shade: x = 70 lies in
            // cell 2 and gives 64.
            p[2] = static_cast<unsigned char>((x / 32) * 32);
            // The left two columns and top two rows of each cell are fully transparent and the
            // rest is opaque: x = 33 is column 1 of cell 1, so its alpha is 0.
            p[3] = (x % 32 < 2 || y < 2) ? 0 : 255;
        }
    stbi_write_png((dir / "walk.png").string().c_str(), 256, 32, 4, pixels.data(), 256 * 4);
    std::string imageset = "<Imageset Name=\"Walk\" Imagefile=\"walk.png\" NativeHorzRes=\"256\" NativeVertRes=\"32\">";
    std::string figure = "<Figure Name=\"walker\" Width=\"32\" Height=\"32\">";
    std::string animation = "<Animation Name=\"walk\" Duration=\"0.8\">";
    // Key frames fall at 0.0 to 0.7 s, so with a duration of 0.8 each of the 8 plates gets 0.1 s.
    for (int i = 0; i < 8; ++i) {
        const std::string n = std::to_string(i);
        imageset += "<Image Name=\"w" + n + "\" XPos=\"" + std::to_string(i * 32) +
                    "\" YPos=\"0\" Width=\"32\" Height=\"32\"/>";
        figure += "<Plate Name=\"p" + n + "\" Value=\"set:Walk image:w" + n + "\"/>";
        animation += "<KeyFrame Time=\"" + std::to_string(i * 0.1) + "\" Value=\"p" + n + "\"/>";
    }
    write(dir / "walk.imageset", imageset + "</Imageset>");
    write(dir / "walker.figure", figure + animation + "</Animation></Figure>");
    return dir;
}

// Holds the engine and a scene of n animated sprites. The group is loaded before any sprite is
// created, since each sprite names the "walker" figure from it.
struct Sprite_Scene {
    explicit Sprite_Scene(int n) : scene("bench") {
        root.initialise("bench");
        vemo::Resource_Group_Manager* groups = vemo::Resource_Group_Manager::singleton();
        groups->declare_resource_group("Bench", write_assets().string() + "/");
        groups->initialise_resource_group("Bench");
        groups->load_resource_group("Bench");
        vemo::Layer* layer = scene.get_root_layer();
        for (int i = 0; i < n; ++i) {
            vemo::Sprite* s = scene.create_sprite("s" + std::to_string(i), "walker");
            // Spreads the sprites without random numbers, x within 16 to 783 and y within 16 to
            // 583. Sprite 100 lands at 16 + 3700 % 768 = 644 and 16 + 5300 % 568 = 204.
            s->set_position(vemo::Point(static_cast<float>(16 + (i * 37) % 768), static_cast<float>(16 + (i * 53) % 568)));
            s->set_rotation(static_cast<float>(i % 7) * 0.1f);
            s->set_flip(vemo::Size(static_cast<float>(i % 2), 0.0f));
            layer->attach_entity(s);
            s->play_animation("walk", false, true);
        }
        scene.enter();
    }
    // Actions are removed while the sprites still exist, then the scene is cleared. The members
    // outlive this body, so the root is still there for every step.
    ~Sprite_Scene() {
        scene.exit();
        for (const auto& s : sprites()) s->remove_all_action();
        scene.clear_scene();
    }
    // Collects the root layer's entities into a separate vector, so the caller's loop does not
    // depend on the layer's indices.
    std::vector<vemo::Entity*> sprites() {
        std::vector<vemo::Entity*> out;
        vemo::Layer* layer = scene.get_root_layer();
        for (unsigned i = 0; i < layer->num_attached_entity(); ++i) out.push_back(layer->get_attached_entity(static_cast<int>(i)));
        return out;
    }
    void frame(vemo::Render_System* rs) {
        if (!rs->begin_scene()) return;
        rs->clear(0);
        // A fixed step keeps the work per frame independent of the machine's speed; the 0.8 s
        // animation comes round every 48 frames.
        scene.update(1.0f / 60.0f);
        scene.draw();
        rs->end_scene();
    }

    // Order matters: root is built before scene and destroyed after it.
    vemo::Root root;
    vemo::Scene scene;
};

void BM_AnimatedSpritesFrame(benchmark::State& state) {
    Sprite_Scene world(static_cast<int>(state.range(0)));
    vemo::Render_System* rs = world.root.render_system();
    for (auto _ : state) world.frame(rs);
    // The 1e-3 factor turns seconds per frame into milliseconds: 10 frames in 0.05 s give 0.05 /
    // (10 * 1e-3) = 5. The next counter does the same with 1e-9 and the sprite count.
    state.counters["ms_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-3,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["ns_per_sprite"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)) * 1e-9,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AnimatedSpritesFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_AnimatedSpritesEngineOnly(benchmark::State& state) {
    Sprite_Scene world(static_cast<int>(state.range(0)));
    vemo::Render_System* device_rs = world.root.render_system();
    Null_Render_System null_rs;
    // Swapped only after Sprite_Scene has loaded its textures through the device's renderer.
    world.root.set_render_system(&null_rs);
    for (auto _ : state) world.frame(&null_rs);
    // null_rs is declared after world and so destroyed before it; without this the root would be
    // left pointing at a dead renderer during its own teardown.
    world.root.set_render_system(device_rs);
    benchmark::DoNotOptimize(null_rs.last_);
    state.counters["ms_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-3,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["ns_per_sprite"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)) * 1e-9,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AnimatedSpritesEngineOnly)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Like Sprite_Scene, but with a chosen back buffer size and with every sprite's position, rotation
// and colour set anew each frame.
struct Moving_Scene {
    Moving_Scene(int n, int width, int height) : root(config(width, height)), scene("bench") {
        root.restore_config();  // the constructor only names the file
        root.initialise("bench");
        vemo_platform::D3D9Frame frame;
        // Stops the program when the back buffer differs from the requested size, as the results
        // would then be reported under the wrong resolution.
        if (!vemo_platform::D3D9_GetBackBuffer(root.render_system()->device(), &frame) ||
            static_cast<int>(frame.width) != width || static_cast<int>(frame.height) != height) {
            std::fprintf(stderr, "back buffer is %ux%u, not %dx%d\n", frame.width, frame.height, width, height);
            std::abort();
        }
        vemo::Resource_Group_Manager* groups = vemo::Resource_Group_Manager::singleton();
        groups->declare_resource_group("Bench", write_assets().string() + "/");
        groups->initialise_resource_group("Bench");
        groups->load_resource_group("Bench");
        // A fixed seed gives every run the same sequence, so runs can be compared.
        std::mt19937 rng(1);
        std::uniform_real_distribution<float> px(0, static_cast<float>(width)), py(0, static_cast<float>(height)),
            angle(0, 6.2831853f), spin(-0.05f, 0.05f);
        vemo::Layer* layer = scene.get_root_layer();
        for (int i = 0; i < n; ++i) {
            vemo::Sprite* s = scene.create_sprite("s" + std::to_string(i), "walker");
            s->set_hot(vemo::Point(0.5f, 0.5f));
            layer->attach_entity(s);
            s->play_animation("walk", false, true);  // a sprite shows nothing until it has a plate
            // Braced initialisers are evaluated left to right, which fixes the order of the four
            // random draws.
            sprites.push_back(Moving{s, px(rng), py(rng), angle(rng), spin(rng)});
        }
        scene.enter();
    }
    ~Moving_Scene() {
        scene.exit();
        for (const Moving& m : sprites) m.sprite->remove_all_action();
        scene.clear_scene();
    }
    // Static because it runs in the constructor's initialiser list, before any member exists. The
    // width in the file name keeps the 800 and 1920 configurations apart.
    static std::string config(int width, int height) {
        const fs::path path = fs::temp_directory_path() / ("vemo_bench_sprites_" + std::to_string(width) + ".cfg");
        write(path, "<VemoConfig><Render Width=\"" + std::to_string(width) + "\" Height=\"" + std::to_string(height) +
                        "\" TextureFilter=\"false\"/></VemoConfig>");
        return path.string();
    }
    void frame(vemo::Render_System* rs, int width) {
        if (!rs->begin_scene()) return;
        rs->clear(0xFF202020);
        ++frames;
        for (std::size_t i = 0; i < sprites.size(); ++i) {
            Moving& m = sprites[i];
            // One random value drives both turn and drift: a spin of 0.05 turns the sprite 0.05
            // radians and moves it 0.2 pixels a frame. Sprites wrap at the sides, so x = 0.1 with
            // spin -0.05 becomes -0.1, then 799.9 at width 800. The y position stays as drawn at
            // random.
            m.angle += m.spin;
            m.x += m.spin * 4.0f;
            if (m.x < 0.0f) m.x += static_cast<float>(width);
            if (m.x > static_cast<float>(width)) m.x -= static_cast<float>(width);
            m.sprite->set_position(vemo::Point(m.x, m.y));
            m.sprite->set_rotation(m.angle);
            // The third component steps by one each frame and wraps at 256, so the colour is new
            // every time: frame 1, sprite 300 gives 301 & 0xFF = 45.
            m.sprite->set_color(vemo::Color_Rect(vemo::Color(255, 192, static_cast<int>((frames + i) & 0xFF), 200)));
        }
        scene.update(1.0f / 60.0f);
        scene.draw();
        rs->end_scene();
    }

    // The sprite pointer does not own; the sprite is created by the scene and goes with
    // clear_scene().
    struct Moving {
        vemo::Sprite* sprite;
        float x, y, angle, spin;
    };
    vemo::Root root;
    vemo::Scene scene;
    std::vector<Moving> sprites;
    unsigned frames = 0;
};

void BM_SceneSprites32(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0)), width = static_cast<int>(state.range(1));
    // The height follows from the width: 1920 gives 1080, any other width 600.
    Moving_Scene world(n, width, width == 1920 ? 1080 : 600);
    vemo::Render_System* rs = world.root.render_system();
    // Started once the world is built, so loading and sprite creation stay out of the average.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) world.frame(rs, width);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                           static_cast<double>(state.iterations());
    // Scales linearly from the measured frame: 10000 sprites in 0.02 s give 10000 * 0.0167 / 0.02
    // = 8350.
    state.counters["per_16.7ms"] = static_cast<double>(n) * 0.0167 / seconds;
}
// Arguments are sprite count and width. UseRealTime makes the library go by wall time, as the
// steady_clock measurement inside does.
BENCHMARK(BM_SceneSprites32)
    ->Args({10000, 800})
    ->Args({15000, 800})
    ->Args({10000, 1920})
    ->Args({15000, 1920})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
