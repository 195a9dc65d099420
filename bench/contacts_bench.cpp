// Contact detection per fixed step: 1,000 colliders spread over the screen, 100 of them (with
// bodies) moving every step.

#include "platform/physics/physics_system.hpp"
#include "platform/input/physics_and_ui.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Measures one physics step after another over a fixed 40 by 25 grid of colliders. Each iteration
// first nudges and turns the movers, then runs the step, so moving the objects is part of the
// measured time. The counters at the end show how much work the step found.
void ContactsPerFixedStep(benchmark::State& state) {
    vel::Engine engine;
    vel::addPhysicsAndUiSystems(engine);
    auto& physics = *engine.system<vel::PhysicsSystem>();
    std::vector<vel::GameObject*> movers;
    for (int i = 0; i < 1000; ++i) {
        vel::GameObject& o = engine.createObject("c" + std::to_string(i));
        // Columns are 18/39, about 0.46, apart and rows 10/24, about 0.42. The shapes are 0.3
        // wide, so none overlap at the start.
        float x = -9.0f + 18.0f * static_cast<float>(i % 40) / 39.0f;
        float y = -5.0f + 10.0f * static_cast<float>(i / 40) / 24.0f;
        o.transform().setLocalPosition({x, y, 0});
        if (i % 2) {
            o.addComponent<vel::CircleCollider>().radius = 0.15f;
        } else {
            o.addComponent<vel::BoxCollider>().size = {0.3f, 0.3f, 0};
        }
        // Multiples of 10 are even, so every mover is a box.
        if (i % 10 == 0) {
            o.addComponent<vel::PhysicsBody>();
            movers.push_back(&o);
        }
    }
    physics.fixedStep();
    long long step = 0;
    for (auto _ : state) {
        ++step;
        for (std::size_t m = 0; m < movers.size(); ++m) {
            float t = static_cast<float>(step) * 0.05f + static_cast<float>(m);
            vel::Vec3 p = movers[m]->transform().localPosition();
            // The heading turns 0.05 radians a step while the stride is 0.05, so each mover
            // circles with a radius of about 1 and never drifts away.
            movers[m]->transform().setLocalPosition({p.x + 0.05f * std::cos(t), p.y + 0.05f * std::sin(t), 0});
            movers[m]->transform().setLocalRotation(static_cast<float>(step));
        }
        physics.fixedStep();
    }
    state.counters["colliders"] = static_cast<double>(physics.colliderCount());
    state.counters["candidatePairs"] = static_cast<double>(physics.candidatePairCount());
    state.counters["reportedPairs"] = static_cast<double>(physics.reportedPairCount());
}
BENCHMARK(ContactsPerFixedStep)->Unit(benchmark::kMicrosecond);

}  // namespace
