// Parse and dispatch throughput of the TinyXML parser module on a large
// definition file (an imageset-like document with many image elements),
// read through Root's resource provider and delivered to a handler that reads
// every attribute with the typed getters.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <Vemo.h>

namespace {

// Folds each attribute of an Image into one number, so every typed getter's result is used and the
// benchmark has a single value to keep alive. Other elements are only counted.
class Image_Reading_Handler : public vemo::Xml_Handler {
public:
    void element_start(const std::string& element, const vemo::Xml_Attributes& a) override {
        if (element == "Image") {
            sum += a.get_value_as_integer("XPos", 0) + a.get_value_as_integer("YPos", 0) +
                   a.get_value_as_integer("Width", 0) + a.get_value_as_integer("Height", 0);
            // The definition's XOffset of 0.5 truncates to 0 here, so it adds nothing to the sum,
            // but the float getter still runs.
            sum += static_cast<long>(a.get_value_as_float("XOffset", 0.0f));
            sum += a.get_value_as_bool("Flip", false) ? 1 : 0;
            sum += static_cast<long>(a.get_value_as_string("Name", "").size());
        }
        // Counts callbacks, not distinct elements: a start and an end each add one.
        ++elements;
    }
    void element_end(const std::string&) override { ++elements; }
    long sum = 0;
    long elements = 0;
};

// The process id in the directory name keeps two runs at the same time from overwriting each
// other's file. The stream closes on return, so the caller measures the complete file.
std::filesystem::path write_definition(int images) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vemo_bench_xml_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "big.imageset";
    std::ofstream out(file, std::ios::binary);
    out << "<?xml version=\"1.0\" ?>\n<Imageset Name=\"big\" Imagefile=\"big.png\" NativeHorzRes=\"800\">\n";
    for (int i = 0; i < images; ++i) {
        // Lays the images out on a grid 64 wide with 16-pixel cells: image 70 gets XPos (70 % 64)
        // * 16 = 96 and YPos (70 / 64) * 16 = 16.
        out << "  <Image Name=\"image_" << i << "\" XPos=\"" << (i % 64) * 16 << "\" YPos=\"" << (i / 64) * 16
            << "\" Width=\"16\" Height=\"16\" XOffset=\"0.5\" Flip=\"false\" />\n";
    }
    out << "</Imageset>\n";
    return file;
}

void BM_ParseLargeDefinition(benchmark::State& state) {
    const std::filesystem::path file = write_definition(static_cast<int>(state.range(0)));
    const auto size = std::filesystem::file_size(file);
    {
        // Built once, outside the timed loop. The inner scope destroys it before the directory it
        // reads from is removed.
        vemo::Root root;
        root.resource_provider()->set_resource_group_directory("bench", file.parent_path().string());
        for (auto _ : state) {
            // A new handler for each pass, so the sum starts from zero every time.
            Image_Reading_Handler handler;
            root.xml_parser()->parse_xml_file(handler, "big.imageset", "bench");
            benchmark::DoNotOptimize(handler.sum);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
    state.counters["file_KB"] = static_cast<double>(size) / 1024.0;
    std::filesystem::remove_all(file.parent_path());
}
BENCHMARK(BM_ParseLargeDefinition)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
