// N animated sprites (figures of 8 plates, looping) updated and drawn per frame:
// through the software Direct3D device, and with a renderer that discards the
// quads, which leaves the engine's own cost per sprite.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <Vemo.h>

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
    bool begin_scene() override { return true; }
    void end_scene() override {}
    void clear(unsigned long) override {}
    void draw_line(const vemo::Render_Line*) override {}
    void draw_reserved(const void*) override {}
    void draw_quad(const vemo::Render_Quad* quad) override { last_ = quad->vertices[0].x; }
    vemo::Render_Texture* create_texture(const std::string&, const std::string&) override { return nullptr; }
    vemo::Render_Texture* create_texture() override { return nullptr; }
    void destroy_texture(vemo::Render_Texture*) override {}
    void destroy_all_textures() override {}
    vemo_platform::IDirect3DDevice9* device() override { return nullptr; }
    float last_ = 0.0f;
};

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
            p[2] = static_cast<unsigned char>((x / 32) * 32);
            p[3] = (x % 32 < 2 || y < 2) ? 0 : 255;
        }
    stbi_write_png((dir / "walk.png").string().c_str(), 256, 32, 4, pixels.data(), 256 * 4);
    std::string imageset = "<Imageset Name=\"Walk\" Imagefile=\"walk.png\" NativeHorzRes=\"256\" NativeVertRes=\"32\">";
    std::string figure = "<Figure Name=\"walker\" Width=\"32\" Height=\"32\">";
    std::string animation = "<Animation Name=\"walk\" Duration=\"0.8\">";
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
            s->set_position(vemo::Point(static_cast<float>(16 + (i * 37) % 768), static_cast<float>(16 + (i * 53) % 568)));
            s->set_rotation(static_cast<float>(i % 7) * 0.1f);
            s->set_flip(vemo::Size(static_cast<float>(i % 2), 0.0f));
            layer->attach_entity(s);
            s->play_animation("walk", false, true);
        }
        scene.enter();
    }
    ~Sprite_Scene() {
        scene.exit();
        for (const auto& s : sprites()) s->remove_all_action();
        scene.clear_scene();
    }
    std::vector<vemo::Entity*> sprites() {
        std::vector<vemo::Entity*> out;
        vemo::Layer* layer = scene.get_root_layer();
        for (unsigned i = 0; i < layer->num_attached_entity(); ++i) out.push_back(layer->get_attached_entity(static_cast<int>(i)));
        return out;
    }
    void frame(vemo::Render_System* rs) {
        if (!rs->begin_scene()) return;
        rs->clear(0);
        scene.update(1.0f / 60.0f);
        scene.draw();
        rs->end_scene();
    }

    vemo::Root root;
    vemo::Scene scene;
};

void BM_AnimatedSpritesFrame(benchmark::State& state) {
    Sprite_Scene world(static_cast<int>(state.range(0)));
    vemo::Render_System* rs = world.root.render_system();
    for (auto _ : state) world.frame(rs);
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
    world.root.set_render_system(&null_rs);
    for (auto _ : state) world.frame(&null_rs);
    world.root.set_render_system(device_rs);
    benchmark::DoNotOptimize(null_rs.last_);
    state.counters["ms_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-3,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["ns_per_sprite"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)) * 1e-9,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AnimatedSpritesEngineOnly)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
