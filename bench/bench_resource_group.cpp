// Initialising a resource group of many small definition files through a
// resource manager: list the directory, read and parse each file, create,
// register and prepare one resource per file. Destroying the group between
// iterations is not timed.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <Vemo.h>

namespace {

// Times a group's initialisation with a resource whose prepare and unprepare do nothing, which
// leaves listing, parsing and registration as the cost. For a matching file the manager's
// create_resource_impl builds a Small_Xml_Handler, whose constructor runs the parse, and the parse
// creates the Small_Resource that is handed back. All of this needs a live vemo::Root, because the
// parser is reached through its singleton.
class Small_Resource : public vemo::Resource {
public:
    explicit Small_Resource(const std::string& name) { name_ = name; }
    void prepare() override {}
    void unprepare() override {}
    void load() override { load_state_ = loaded; }
    void unload() override { load_state_ = unloaded; }
};

class Small_Xml_Handler : public vemo::Xml_Handler {
public:
    Small_Xml_Handler(const std::string& filename, const std::string& group) {
        // The whole parse runs inside the constructor, calling element_start on this object. The
        // nullptr initialiser of object has already run by then, so it cannot wipe the result.
        vemo::Root::singleton()->xml_parser()->parse_xml_file(*this, filename, group);
    }
    void element_start(const std::string& element, const vemo::Xml_Attributes& a) override {
        if (element == "Small") {
            object = new Small_Resource(a.value("Name"));
            // Both results are dropped; the calls only add attribute lookup and number conversion
            // to the timed work.
            a.get_value_as_integer("Width", 0);
            a.get_value_as_float("Scale", 1.0f);
        }
    }
    Small_Resource* object = nullptr;
};

class Small_Manager : public vemo::Resource_Manager {
public:
    Small_Manager() {
        resource_type_ = "small";
        file_pattern_ = "*.small";
    }

protected:
    vemo::Resource* create_resource_impl(const std::string& filename, const std::string& group) override {
        // The temporary handler lives to the end of this statement, so the pointer is copied out
        // before it goes. A file without a Small element yields null.
        return Small_Xml_Handler(filename, group).object;
    }
};

void BM_InitialiseGroup(benchmark::State& state) {
    const int files = static_cast<int>(state.range(0));
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vemo_bench_group_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (int i = 0; i < files; ++i) {
        std::ofstream(dir / ("r" + std::to_string(i) + ".small"))
            << "<?xml version=\"1.0\" ?>\n<Small Name=\"r" << i << "\" Width=\"" << i
            << "\" Scale=\"1.5\">\n  <Part Value=\"1\"/>\n</Small>\n";
    }
    // Files of other types in the same directory are listed past, not read.
    for (int i = 0; i < files / 4; ++i) std::ofstream(dir / ("x" + std::to_string(i) + ".other")) << "<x/>";
    {
        // The inner scope destroys the manager first, then the root, and both before the directory
        // is removed.
        vemo::Root root;
        Small_Manager manager;
        root.resource_provider()->set_resource_group_directory("g", dir.string());
        manager.declare_resource_group("g");
        for (auto _ : state) {
            manager.initialise_resource_group("g");
            state.PauseTiming();
            if (manager.number_resource("g") != files) state.SkipWithError("wrong resource count");
            manager.destroy_resource_group("g");
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * files);
    // An inverted rate is seconds per file, printed with an SI prefix: 5 iterations of 1000 files
    // in 0.1 s give 0.1 / 5000, shown as 20u.
    state.counters["us_per_file"] = benchmark::Counter(static_cast<double>(state.iterations()) * files,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_InitialiseGroup)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
