// Unloading a scene of many top-level objects, each with a behaviour: the cost per object should
// stay flat as the scene grows.

#include "platform/core/component.hpp"
#include "platform/core/engine.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

class Idle : public vel::Behaviour {
    VEL_COMPONENT(Idle)
};

// Builds `roots` top-level objects for any scene name.
class FlatScene : public vel::SceneSource {
public:
    explicit FlatScene(int roots) : roots_(roots) {}
    std::vector<std::unique_ptr<vel::GameObject>> build(vel::Engine& engine, std::string_view name) override {
        std::vector<std::unique_ptr<vel::GameObject>> made;
        if (name == "empty") return made;
        for (int i = 0; i < roots_; ++i) {
            made.push_back(std::make_unique<vel::GameObject>(engine, "o" + std::to_string(i)));
            made.back()->addComponent<Idle>();
        }
        return made;
    }

private:
    int roots_;
};

void BM_UnloadFlatScene(benchmark::State& state) {
    const int roots = static_cast<int>(state.range(0));
    FlatScene source(roots);
    vel::Engine engine;
    engine.setSceneSource(&source);
    for (auto _ : state) {
        state.PauseTiming();
        engine.loadSceneNow("full");
        state.ResumeTiming();
        engine.loadSceneNow("empty");
    }
    state.SetItemsProcessed(state.iterations() * roots);
}
BENCHMARK(BM_UnloadFlatScene)->Arg(1000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
