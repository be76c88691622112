// A label of 1,000 characters measured and drawn per frame through the
// software Direct3D device.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <Vemo.h>

#include "stb_image_write.h"

namespace {

namespace fs = std::filesystem;

// 95 printable ASCII letters of 8 x 12 in a 128 x 128 texture, 16 per row.
fs::path write_font() {
    // Writes the texture, the imageset that cuts it into cells and the font that maps codepoints
    // to those cells, then returns their directory.
    const fs::path dir = fs::temp_directory_path() / "vemo_bench_label";
    fs::create_directories(dir);
    std::vector<unsigned char> pixels(128 * 128 * 4);
    for (int i = 0; i < 128 * 128; ++i) {
        pixels[i * 4 + 0] = pixels[i * 4 + 1] = pixels[i * 4 + 2] = 255;
        // Each third texel is transparent and the others opaque, so a glyph has both kinds.
        pixels[i * 4 + 3] = static_cast<unsigned char>((i * 7) % 3 ? 255 : 0);
    }
    stbi_write_png((dir / "glyphs.png").string().c_str(), 128, 128, 4, pixels.data(), 128 * 4);
    std::string imageset =
        "<Imageset Name=\"Glyphs\" Imagefile=\"glyphs.png\" NativeHorzRes=\"128\" NativeVertRes=\"128\">";
    std::string font = "<Font Name=\"Mono\" Type=\"Pixmap\" Width=\"8\" Height=\"12\">";
    for (int c = 32; c < 127; ++c) {
        // Codepoint 65 gives i = 33, so column 1 and row 2: the cell at x 8, y 24. The image name
        // "g65" must be the same in both files.
        const int i = c - 32;
        imageset += "<Image Name=\"g" + std::to_string(c) + "\" XPos=\"" + std::to_string((i % 16) * 8) +
                    "\" YPos=\"" + std::to_string((i / 16) * 12) + "\" Width=\"8\" Height=\"12\"/>";
        font += "<Letter Codepoint=\"" + std::to_string(c) + "\" Value=\"set:Glyphs image:g" + std::to_string(c) + "\"/>";
    }
    // Both temporary streams close with their statements, so the files are complete when the group
    // is loaded.
    std::ofstream(dir / "glyphs.imageset") << imageset << "</Imageset>";
    std::ofstream(dir / "mono.font") << font << "</Font>";
    return dir;
}

void BM_Label1000Characters(benchmark::State& state) {
    vemo::Root root;
    root.initialise("bench");
    vemo::Resource_Group_Manager* groups = vemo::Resource_Group_Manager::singleton();
    // The path comes back without a trailing slash, so one is added.
    groups->declare_resource_group("Bench", write_font().string() + "/");
    groups->initialise_resource_group("Bench");
    groups->load_resource_group("Bench");

    // 1,000 characters in lines of 79 letters and a line feed.
    std::string text;
    // Adds one character per step, so it stops at exactly 1,000: 988 letters from '!' to '~' and
    // 12 line feeds, with no spaces.
    for (int i = 0; text.size() < 1000; ++i) text += (i % 80 == 79) ? '\n' : static_cast<char>(33 + i % 94);
    vemo::Scene scene("bench");
    vemo::Label* label = scene.create_label("text", vemo::Size(800, 600));
    label->set_font("Mono");
    label->set_text(text);
    label->set_align(1);
    vemo::Render_System* rs = root.render_system();
    int width = 0;
    for (auto _ : state) {
        rs->begin_scene();
        rs->clear(0);
        // The widths are summed and handed to DoNotOptimize later, so the measuring cannot be
        // dropped as unused.
        width += label->get_font()->get_text_width(text.c_str());
        label->draw();
        rs->end_scene();
    }
    benchmark::DoNotOptimize(width);
    // Counts characters, not frames, so the item rate is characters per second.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1000);
    scene.clear_scene();
}
BENCHMARK(BM_Label1000Characters)->Unit(benchmark::kMicrosecond);

}  // namespace
