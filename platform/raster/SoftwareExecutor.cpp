// The software executor: the rasterizer on its worker threads, drawing straight
// into the target's memory.
#include "raster/RasterQueue.h"

namespace vemo_platform {

namespace {

class Software_Executor final : public draw::Executor {
public:
    const char* name() const override { return "software"; }
    std::string renderer() const override {
        return "vemo software rasterizer, " + std::to_string(queue_.workers() + 1) + " threads";
    }
    void set_target(const raster::Target& target) override { queue_.set_target(target); }
    void set_state(const raster::State& state, std::uint64_t version) override { queue_.set_state(state, version); }
    void triangle(const raster::Vertex& a, const raster::Vertex& b, const raster::Vertex& c) override {
        queue_.triangle(a, b, c);
    }
    void line(const raster::Vertex& a, const raster::Vertex& b) override { queue_.line(a, b); }
    void fill(const Raster_Queue::Fill& fill) override { queue_.fill(fill); }
    void finish() override { queue_.finish(); }
    void read_back() override { queue_.finish(); }
    void write_back() override {}
    bool present(HWND) override { return false; }
    // The device has finished drawing before a texture goes; nothing here keeps one.
    void forget_texture(const raster::Texture*) override {}
    std::uint64_t batches() const override { return 0; }

private:
    Raster_Queue queue_{Raster_Queue::default_workers()};
};

}  // namespace

std::unique_ptr<draw::Executor> create_software_executor() { return std::make_unique<Software_Executor>(); }

}  // namespace vemo_platform
