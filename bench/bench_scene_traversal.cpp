// Scene traversal: one update and one draw walk over 10,000 entities spread
// over 100 layers under the root layer, with drawing a no-op. Reports the time
// per entity.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "VemoEntity.h"
#include "VemoLayer.h"
#include "VemoScene.h"

using namespace vemo;

namespace {

enum Walk { UPDATE_AND_DRAW, UPDATE_ONLY, DRAW_ONLY };

void run_walk(benchmark::State& state, Walk walk) {
    const int layers = static_cast<int>(state.range(0));
    const int per_layer = static_cast<int>(state.range(1));
    Scene scene("bench");
    Layer* root = scene.get_root_layer();
    std::vector<std::unique_ptr<Entity>> entities;
    for (int l = 0; l < layers; ++l) {
        Layer* layer = scene.create_default_layer("layer" + std::to_string(l));
        root->add_child(layer);
        for (int i = 0; i < per_layer; ++i) {
            entities.emplace_back(new Entity("entity" + std::to_string(i), "Bench_Entity", &scene));
            layer->attach_entity(entities.back().get());
        }
    }
    for (auto _ : state) {
        if (walk != DRAW_ONLY) scene.update(0.016f);
        if (walk != UPDATE_ONLY) scene.draw();
    }
    const double total = static_cast<double>(layers) * per_layer;
    state.SetItemsProcessed(state.iterations() * static_cast<long>(total));
    // Seconds per entity (CPU time), printed with its SI prefix: "12.3n" is 12.3 ns.
    state.counters["time_per_entity"] =
        benchmark::Counter(total, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // Entities belong to this benchmark, not to the scene: unlink them first.
    for (int l = 0; l < layers; ++l) scene.get_layer("layer" + std::to_string(l))->detach_all_entitys();
}
}  // namespace

static void BM_SceneUpdateDraw(benchmark::State& state) { run_walk(state, UPDATE_AND_DRAW); }
static void BM_SceneUpdateOnly(benchmark::State& state) { run_walk(state, UPDATE_ONLY); }
static void BM_SceneDrawOnly(benchmark::State& state) { run_walk(state, DRAW_ONLY); }
BENCHMARK(BM_SceneUpdateDraw)->Args({100, 100})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneUpdateOnly)->Args({100, 100})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneDrawOnly)->Args({100, 100})->Unit(benchmark::kMicrosecond);
