// A resource group of 100 imagesets, 100 figures and 10 fonts: initialised and
// loaded at once, and one resource per call as a loading screen would.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <Vemo.h>

#include "stb_image_write.h"

namespace {

namespace fs = std::filesystem;

// Writes the assets that run() then loads: figure N takes its plates from imageset N, and the ten
// fonts borrow the cells of imagesets 0 to 9. The directory is emptied first, so files left by an
// earlier run cannot join the group and change the resource count.
fs::path write_group() {
    const fs::path dir = fs::temp_directory_path() / "vemo_bench_loading";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::vector<unsigned char> pixels(64 * 64 * 4, 200);
    for (int i = 0; i < 100; ++i) {
        const std::string n = std::to_string(i);
        stbi_write_png((dir / ("set" + n + ".png")).string().c_str(), 64, 64, 4, pixels.data(), 64 * 4);
        std::string imageset = "<Imageset Name=\"Set" + n + "\" Imagefile=\"set" + n +
                               ".png\" NativeHorzRes=\"64\" NativeVertRes=\"64\">";
        std::string figure = "<Figure Name=\"Fig" + n + "\" Width=\"16\" Height=\"16\">";
        std::string animation = "<Animation Name=\"loop\" Duration=\"1.6\">";
        // The 16 cells tile the 64 x 64 image four to a row: k = 6 gives column 2 and row 1, so
        // XPos 32 and YPos 16.
        for (int k = 0; k < 16; ++k) {
            const std::string m = std::to_string(k);
            imageset += "<Image Name=\"i" + m + "\" XPos=\"" + std::to_string((k % 4) * 16) + "\" YPos=\"" +
                        std::to_string((k / 4) * 16) + "\" Width=\"16\" Height=\"16\"/>";
            figure += "<Plate Name=\"p" + m + "\" Value=\"set:Set" + n + " image:i" + m + "\"/>";
            // Key frames are 0.1 s apart, the last at 1.5, which leaves it 0.1 s before the
            // duration of 1.6 ends. They gather in a string of their own so that the animation
            // follows all the plates it names.
            animation += "<KeyFrame Time=\"" + std::to_string(k * 0.1) + "\" Value=\"p" + m + "\"/>";
        }
        std::ofstream(dir / ("set" + n + ".imageset")) << imageset << "</Imageset>";
        std::ofstream(dir / ("fig" + n + ".figure")) << figure << animation << "</Animation></Figure>";
    }
    for (int f = 0; f < 10; ++f) {
        std::string font = "<Font Name=\"Font" + std::to_string(f) + "\" Type=\"Pixmap\" Width=\"16\" Height=\"16\">";
        // Codepoints run from 48 to 63, the characters '0' to '?'.
        for (int c = 0; c < 16; ++c)
            font += "<Letter Codepoint=\"" + std::to_string(48 + c) + "\" Value=\"set:Set" + std::to_string(f) +
                    " image:i" + std::to_string(c) + "\"/>";
        std::ofstream(dir / ("font" + std::to_string(f) + ".font")) << font << "</Font>";
    }
    return dir;
}

// Shared body of both benchmarks; load is the only part that differs. Declaring and initialising
// the group are timed along with it, while writing the files happens once, before the loop.
template <class Load>
void run(benchmark::State& state, Load load) {
    vemo::Root root;
    root.initialise("bench");
    vemo::Resource_Group_Manager* groups = vemo::Resource_Group_Manager::singleton();
    const std::string dir = write_group().string() + "/";
    int count = 0;
    for (auto _ : state) {
        groups->declare_resource_group("Bench", dir);
        groups->initialise_resource_group("Bench");
        // Read here because the group is destroyed before the iteration ends.
        count = groups->number_resource("Bench");
        load(groups);
        state.PauseTiming();
        // Undoes the set-up in reverse order, off the clock, so that the next iteration can
        // declare the same name again.
        groups->unload_resource_group("Bench");
        groups->destroy_resource_group("Bench");
        groups->undeclare_resource_group("Bench");
        state.ResumeTiming();
    }
    state.counters["resources"] = count;
}

void BM_LoadGroupAtOnce(benchmark::State& state) {
    run(state, [](vemo::Resource_Group_Manager* g) { g->load_resource_group("Bench"); });
}
BENCHMARK(BM_LoadGroupAtOnce)->Unit(benchmark::kMillisecond);

void BM_LoadGroupOneResourcePerCall(benchmark::State& state) {
    run(state, [](vemo::Resource_Group_Manager* g) {
        g->start_load_resources("Bench");
        // The body is empty because the condition does the work: each call loads a resource, and
        // false ends the loop.
        while (g->load_next_resource()) {
        }
    });
}
BENCHMARK(BM_LoadGroupOneResourcePerCall)->Unit(benchmark::kMillisecond);

}  // namespace
