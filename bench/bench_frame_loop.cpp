// Cost of one unpaced frame of Root's loop with N listeners (no window, no scene).
#include <benchmark/benchmark.h>

#include <vector>

#include <Vemo.h>

namespace {

class Busy_Listener : public vemo::Frame_Listener {
public:
    unsigned long total = 0;
    bool frame_started(const vemo::Frame_Event& e) override { total += e.time_since_last_frame; return true; }
    bool frame_ended(const vemo::Frame_Event& e) override { total += e.time_since_last_event; return true; }
};

// A clock that moves one millisecond per reading, so frames are always due.
class Ticking_Clock : public vemo::Clock {
public:
    unsigned long milliseconds() override { return ++now_; }
    void sleep(unsigned long ms) override { now_ += ms; }

private:
    unsigned long now_ = 0;
};

void BM_RenderOneFrame(benchmark::State& state) {
    Ticking_Clock clock;
    vemo::Clock::set_current(&clock);
    {
        vemo::Root root;
        std::vector<Busy_Listener> listeners(static_cast<size_t>(state.range(0)));
        for (auto& l : listeners) root.add_frame_listener(&l);
        for (auto _ : state) root.render_one_frame();
        state.SetItemsProcessed(state.iterations());
    }
    vemo::Clock::set_current(nullptr);
}
BENCHMARK(BM_RenderOneFrame)->Arg(0)->Arg(10)->Arg(100);

}  // namespace
