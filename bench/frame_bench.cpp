// Per-frame cost of a headless scene: 1,000 objects (100 groups of a root and nine children),
// 200 running tweens of every kind and 50 sequences waiting on timers.

#include "platform/core/engine.hpp"
#include "platform/tween/tweens.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Steps a scene whose load stays steady, so iterations can be compared. Scene builds the object
// tree, attaches the tweens and gives some children a Waiter, whose endless coroutine sleeps for
// its period, counts a round and sleeps again. The benchmark then advances the engine by a fixed
// 1/60 s per iteration, so timers and tweens follow simulated time and not the clock on the wall.
class Waiter : public vel::Behaviour {
    VEL_COMPONENT(Waiter)
public:
    float period = 0.5f;
    int rounds = 0;
    void start() override { startSequence(Loop(), "Loop"); }
    vel::Routine Loop() {
        for (;;) {
            co_await vel::seconds(period);
            ++rounds;
        }
    }
};

struct Scene {
    vel::Engine engine;
    std::vector<vel::GameObject*> objects;

    Scene() {
        vel::TweenSystem& tweens = vel::tweens(engine);
        for (int g = 0; g < 100; ++g) {
            vel::GameObject& root = engine.createObject("group" + std::to_string(g));
            root.transform().setLocalPosition({static_cast<float>(g % 10), static_cast<float>(g / 10), 0});
            objects.push_back(&root);
            for (int c = 0; c < 9; ++c) objects.push_back(&engine.createObject(std::to_string(c), &root));
        }
        for (int i = 0; i < 200; ++i) {
            // Each group fills ten slots, root first, so 5i + 1 lands on slot 1 or 6 of a group
            // and never on a root. The last index is 199 * 5 + 1 = 996.
            vel::GameObject& o = *objects[static_cast<std::size_t>(i) * 5 + 1];
            float time = 0.5f + 0.01f * static_cast<float>(i);
            switch (i % 5) {
                case 0: tweens.move(o, {1, 2, 0}, time).loop(vel::LoopType::pingPong); break;
                case 1: tweens.moveLocal(o, {0, 1, 0}, time).ease(vel::Ease::easeInOutSine).loop(vel::LoopType::loop); break;
                case 2: tweens.scale(o, {1.2f, 1.2f, 1}, time).ease(vel::Ease::linear).loop(vel::LoopType::pingPong); break;
                case 3: tweens.rotate(o, {0, 0, 360}, time).ease(vel::Ease::linear).loop(vel::LoopType::loop); break;
                case 4: {
                    // Only i = 4, 9, ... 199 come here, so i / 5 runs from 0 to 39 and gives each
                    // tween its own slot. The callback keeps a raw pointer into this Scene, which
                    // must therefore stay where it is.
                    float* sink = &sinks[static_cast<std::size_t>(i / 5)];
                    tweens.value(o, 0, 1, time, [sink](float v) { *sink = v; }).loop(vel::LoopType::pingPong);
                    break;
                }
            }
        }
        for (int i = 0; i < 50; ++i) {
            // Slot 2 of every second group, which holds no tween. The periods run from 0.25 to 0.7
            // s, so the waiters do not all wake in the same frame.
            auto& w = objects[static_cast<std::size_t>(i) * 20 + 2]->addComponent<Waiter>();
            w.period = 0.25f + 0.05f * static_cast<float>(i % 10);
        }
        engine.step(1.0 / 60.0);  // starts the waiters
    }

    float sinks[40] = {};
};

void BM_FrameWithTweensAndSequences(benchmark::State& state) {
    Scene scene;
    auto* tweens = scene.engine.system<vel::TweenSystem>();
    for (auto _ : state) {
        scene.engine.step(1.0 / 60.0);
        benchmark::ClobberMemory();
    }
    state.counters["tweens"] = static_cast<double>(tweens->count());
    state.counters["sequences"] = static_cast<double>(scene.engine.runningSequenceCount());
}
BENCHMARK(BM_FrameWithTweensAndSequences)->Unit(benchmark::kMicrosecond);

}  // namespace
