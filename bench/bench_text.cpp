// Outline fonts through the software Direct3D device: a label of 1,000
// characters drawn per frame once its glyphs are cached, the same label's
// first draw (shaping and rasterising every glyph), and 10,000 different
// Chinese characters typed a frame at a time, with the atlas memory it ends
// with. The fonts are Debian's (scripts/setup.sh).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <Vemo.h>

namespace {

const char* const font_dir = "/usr/share/fonts/truetype/";

void append_utf8(std::string& text, char32_t c) {
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// 1,000 characters, Latin and Cyrillic, in lines of 79 and a line feed.
std::string thousand_characters() {
    std::string text;
    for (int i = 0; i < 1000; ++i) {
        if (i % 80 == 79)
            text += '\n';
        else if ((i / 16) % 2)
            append_utf8(text, 0x430 + static_cast<char32_t>(i % 32));  // а to я
        else
            text += static_cast<char>(33 + i % 94);
    }
    return text;
}

struct Text_Bench {
    Text_Bench() {
        root.initialise("bench");
        groups = vemo::Resource_Group_Manager::singleton();
        groups->declare_resource_group("Fonts", font_dir);
    }
    vemo::Root root;
    vemo::Resource_Group_Manager* groups = nullptr;
};

void BM_OutlineLabel1000CharactersCached(benchmark::State& state) {
    Text_Bench bench;
    vemo::Outline_Font font("Text", "dejavu/DejaVuSans.ttf", "Fonts", 14);
    vemo::Font_Manager::singleton()->add_font(font, "Fonts");
    vemo::Scene scene("bench");
    vemo::Label* label = scene.create_label("text", vemo::Size(800, 600));
    label->set_font("Text");
    label->set_text(thousand_characters());
    label->set_align(1);
    vemo::Render_System* rs = bench.root.render_system();
    for (auto _ : state) {
        rs->begin_scene();
        rs->clear(0);
        label->draw();
        rs->end_scene();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1000);
    state.counters["atlas_KB"] = static_cast<double>(font.atlas().memory_bytes()) / 1024.0;
    scene.clear_scene();
    vemo::Font_Manager::singleton()->remove_font(font);
}
BENCHMARK(BM_OutlineLabel1000CharactersCached)->Unit(benchmark::kMicrosecond);

void BM_OutlineLabel1000CharactersFirstDraw(benchmark::State& state) {
    Text_Bench bench;
    const std::string text = thousand_characters();
    vemo::Render_System* rs = bench.root.render_system();
    for (auto _ : state) {
        state.PauseTiming();
        // A font read afresh: no glyph rendered, no line shaped.
        auto font = std::make_unique<vemo::Outline_Font>("Text", "dejavu/DejaVuSans.ttf", "Fonts", 14);
        font->load();
        rs->begin_scene();
        rs->clear(0);
        state.ResumeTiming();
        font->draw_text(400, 0, text.c_str(), 2, vemo::Color_Rect(vemo::Color(255, 255, 255, 255)));
        state.PauseTiming();
        rs->end_scene();
        font.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1000);
}
BENCHMARK(BM_OutlineLabel1000CharactersFirstDraw)->Unit(benchmark::kMicrosecond);

// A chat line of the last 20 characters typed; each frame types one more,
// a different character every time: 10,000 frames, 10,000 glyphs.
void BM_Typing10000CjkCharacters(benchmark::State& state) {
    Text_Bench bench;
    vemo::Outline_Font font("Cjk", "wqy/wqy-zenhei.ttc", "Fonts", 20);
    font.load();
    vemo::Render_System* rs = bench.root.render_system();
    const vemo::Color_Rect white(vemo::Color(255, 255, 255, 255));
    std::size_t largest = 0;
    for (auto _ : state) {
        std::u32string typed;
        for (char32_t c = 0x4E00; c < 0x4E00 + 10000; ++c) {
            typed += c;
            if (typed.size() > 20) typed.erase(0, 1);
            std::string line;
            for (char32_t t : typed) append_utf8(line, t);
            rs->begin_scene();
            rs->clear(0);
            font.draw_text(0, 0, line.c_str(), 0, white);
            rs->end_scene();
            largest = std::max(largest, font.atlas().memory_bytes());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 10000);
    state.counters["atlas_MB_end"] = static_cast<double>(font.atlas().memory_bytes()) / (1 << 20);
    state.counters["atlas_MB_most"] = static_cast<double>(largest) / (1 << 20);
    state.counters["atlas_limit_MB"] = static_cast<double>(font.atlas().limit_bytes()) / (1 << 20);
    state.counters["pages"] = static_cast<double>(font.atlas().page_count());
    state.counters["glyphs_held"] = static_cast<double>(font.atlas().glyph_count());
}
BENCHMARK(BM_Typing10000CjkCharacters)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
