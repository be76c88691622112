// Action manager throughput: N moving actions on N entities, one update per
// frame. Reports the time per action per update.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "VemoActionManager.h"
#include "VemoActionMoveBy.h"
#include "VemoEntity.h"

using namespace vemo;

static void BM_ActionManagerUpdate(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<Entity>> entities;
    entities.reserve(n);
    Action_Manager manager;
    for (int i = 0; i < n; ++i) {
        entities.emplace_back(new Entity("e", "Bench_Entity", nullptr));
        // Long enough never to finish during the run.
        manager.add_action(new Action_Move_By(1.0e9f, Point(1.0e6f, 5.0e5f)), entities.back().get(), false);
    }
    manager.update(0.0f);  // file them
    for (auto _ : state) {
        manager.update(0.016f);
    }
    benchmark::DoNotOptimize(entities.front()->position());
    state.SetItemsProcessed(state.iterations() * n);
    // Seconds (CPU time) per action and per update, printed with their SI
    // prefix: "20.1n" is 20.1 ns, "2.01m" is 2.01 ms.
    state.counters["time_per_action"] =
        benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["time_per_update"] =
        benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ActionManagerUpdate)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A scene's teardown: each of N entities removes its actions, then one update
// deletes them. Reports the time per entity.
static void BM_ActionManagerTeardown(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<Entity>> entities;
    for (int i = 0; i < n; ++i) entities.emplace_back(new Entity("e", "Bench_Entity", nullptr));
    for (auto _ : state) {
        state.PauseTiming();
        auto manager = std::make_unique<Action_Manager>();
        for (auto& e : entities) manager->add_action(new Action_Move_By(1.0e9f, Point(1.0f, 1.0f)), e.get(), false);
        manager->update(0.0f);
        state.ResumeTiming();
        for (auto& e : entities) manager->remove_all_action(e.get());
        manager->update(0.0f);
        state.PauseTiming();
        manager.reset();
        state.ResumeTiming();
    }
    state.counters["time_per_entity"] =
        benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ActionManagerTeardown)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
