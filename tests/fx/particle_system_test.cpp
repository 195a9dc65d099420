/*
 * Tests particle emission, ageing and drawing by stepping an engine in fixed frames and counting
 * or reading the live particles. A Rig holds one engine with an FxSystem and one emitter; a test
 * sets the emitter's fields, calls play, runs frames and then looks at particleCount or views.
 * Lifetimes are long unless a test shortens them, so a count usually equals what has been emitted
 * so far. Where values are drawn at random, tests check a range, fix the seed or make minimum and
 * maximum equal.
 */
#include "platform/core/engine.hpp"
#include "platform/fx/fx_system.hpp"
#include "platform/fx/particle_system.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using vel::Engine;
using vel::FxSystem;
using vel::GameObject;
using vel::ParticleSystem;
using vel::ParticleView;

constexpr double kFrame = 1.0 / 60.0;

struct Rig {
    Engine engine;
    // The members must stay in this order: the system, the object and the component are each made
    // through the one before.
    FxSystem& fx = engine.addSystem(std::make_unique<FxSystem>(engine));
    GameObject& object = engine.createObject("fx");
    ParticleSystem& ps = object.addComponent<ParticleSystem>();

    Rig() {
        ps.stopAndClear();  // the default playOnAwake already started a cycle
        // Ten seconds outlasts the runs that keep this value, so no particle dies and spoils a
        // count.
        ps.startLifetimeMin = ps.startLifetimeMax = 10.0f;
        ps.startSpeedMin = 0.5f;
        ps.startSpeedMax = 2.0f;
    }
    std::vector<ParticleView> views() const {
        std::vector<ParticleView> out;
        ps.collect(out);
        return out;
    }
};

TEST(ParticleSystem, BurstsFireAtTheirTimesWithinTheCap) {
    struct Case {
        const char* what;
        int burstCount;
        std::vector<float> times;
        std::vector<int> counts;
        int maxParticles;
        double seconds;
        std::size_t expected;
    };
    // Some sums: the fired burst gives 5 + 7 = 12. In the fifth case the time 0.2 has no count to
    // go with it, so 2 + 3 = 5 remain. The cap cuts 30 down to 8.
    const std::vector<Case> cases = {
        {"start burst", 12, {}, {}, 200, kFrame, 12},
        {"later burst not yet", 5, {0.5f}, {7}, 200, 0.4, 5},
        {"later burst fired", 5, {0.5f}, {7}, 200, 0.6, 12},
        {"burst at the cycle end", 0, {1.0f}, {4}, 200, 1.1, 4},
        {"count without time is ignored", 2, {0.1f, 0.2f}, {3}, 200, 0.5, 5},
        {"capped", 30, {}, {}, 8, kFrame, 8},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.ps.burstCount = c.burstCount;
        rig.ps.burstTimes = c.times;
        rig.ps.burstCounts = c.counts;
        rig.ps.maxParticles = c.maxParticles;
        rig.ps.play();
        // The cast drops the fraction, so 0.5 is added to round to the nearest frame: 0.4 s is 24
        // frames, even if the division comes out just under.
        rig.engine.runFrames(static_cast<int>(c.seconds / kFrame + 0.5), kFrame);
        EXPECT_EQ(rig.ps.particleCount(), c.expected) << c.what;
    }
}

TEST(ParticleSystem, ParticlesDieAtTheEndOfTheirLifetime) {
    Rig rig;
    rig.ps.duration = 0;
    rig.ps.burstCount = 6;
    rig.ps.startLifetimeMin = 0.25f;
    rig.ps.startLifetimeMax = 0.5f;
    rig.ps.play();
    rig.engine.runFrames(1, kFrame);
    EXPECT_EQ(rig.ps.particleCount(), 6u);
    EXPECT_FALSE(rig.ps.isEmitting());  // a zero-length cycle is only its start burst
    EXPECT_TRUE(rig.ps.isPlaying());    // ...but its particles are alive
    // Lifetimes are drawn between 15 and 30 frames, so after 16 frames some may be gone, and after
    // 32 all must be.
    rig.engine.runFrames(15, kFrame);
    EXPECT_GT(rig.ps.particleCount(), 0u);
    EXPECT_LE(rig.ps.particleCount(), 6u);
    rig.engine.runFrames(16, kFrame);
    EXPECT_EQ(rig.ps.particleCount(), 0u);
    EXPECT_FALSE(rig.ps.isPlaying());
}

TEST(ParticleSystem, StopEndsEmissionAndLiveParticlesFinish) {
    Rig rig;
    rig.ps.looping = true;
    rig.ps.rateOverTime = 60;
    rig.ps.startLifetimeMin = rig.ps.startLifetimeMax = 0.5f;
    rig.ps.play();
    rig.engine.runFrames(20, kFrame);
    // 60 a second is about one a frame, so 20 frames give 20, with one either way for rounding.
    // None has reached its 30-frame lifetime.
    std::size_t alive = rig.ps.particleCount();
    EXPECT_GE(alive, 19u);
    EXPECT_LE(alive, 21u);

    rig.ps.stop();
    rig.engine.runFrames(1, kFrame);
    EXPECT_EQ(rig.ps.particleCount(), alive);  // nothing new, none old enough to die yet
    EXPECT_TRUE(rig.ps.isPlaying());
    // The youngest particle dates from just before the stop, so 31 frames after it the last one
    // has died.
    rig.engine.runFrames(30, kFrame);
    EXPECT_EQ(rig.ps.particleCount(), 0u);
    EXPECT_FALSE(rig.ps.isPlaying());

    rig.ps.emit(3);  // emit works on a stopped system
    rig.engine.runFrames(1, kFrame);
    EXPECT_EQ(rig.ps.particleCount(), 3u);
    // Takes effect at once; no frame is needed before the count is 0.
    rig.ps.clear();
    EXPECT_EQ(rig.ps.particleCount(), 0u);
}

TEST(ParticleSystem, LoopingRepeatsCyclesAndOneShotFinishes) {
    Rig rig;
    rig.ps.duration = 0.5f;
    rig.ps.burstCount = 3;
    rig.ps.looping = true;
    rig.ps.play();
    rig.engine.runFrames(72, kFrame);  // 1.2 s: cycles starting at 0, 0.5 and 1.0
    EXPECT_EQ(rig.ps.particleCount(), 9u);
    EXPECT_TRUE(rig.ps.isEmitting());

    // Lets the third cycle run out without a fourth, so the count stays at 3 * 3 = 9.
    rig.ps.looping = false;
    rig.engine.runFrames(60, kFrame);
    EXPECT_EQ(rig.ps.particleCount(), 9u);
    EXPECT_FALSE(rig.ps.isEmitting());
}

TEST(ParticleSystem, PlayWhileEmittingKeepsTheCycleAndPlayAfterItRestarts) {
    Rig rig;
    rig.ps.duration = 1.0f;
    rig.ps.burstCount = 2;
    rig.ps.rateOverTime = 30;
    rig.ps.play();
    for (int i = 0; i < 30; ++i) {  // a handler playing it every frame
        rig.ps.play();
        rig.engine.runFrames(1, kFrame);
    }
    // One burst of 2 plus 30 a second for 0.5 s. If each play restarted the cycle, the burst alone
    // would come to 60.
    EXPECT_NEAR(static_cast<double>(rig.ps.particleCount()), 2 + 15, 1);

    // A burst-only effect played on every press gives one burst per press.
    Rig taps;
    taps.ps.duration = 0;
    taps.ps.burstCount = 4;
    // A zero-length cycle is over by the next press, so here play does start anew: 3 * 4 = 12.
    for (int press = 0; press < 3; ++press) {
        taps.ps.play();
        taps.engine.runFrames(2, kFrame);
    }
    EXPECT_EQ(taps.ps.particleCount(), 12u);
}

TEST(ParticleSystem, SameSeedGivesTheSameBurst) {
    auto run = [](unsigned seed) {
        Rig rig;
        // Seeded after the Rig is built, whose constructor has already started and cleared a
        // cycle, and before play, so both runs draw from the same state.
        rig.engine.seed(seed);
        rig.ps.burstCount = 5;
        rig.ps.startSizeMin = 0.1f;
        rig.ps.startSizeMax = 0.9f;
        rig.ps.startRotationMax = 360;
        rig.ps.play();
        rig.engine.runFrames(10, kFrame);
        std::vector<float> values;
        for (const ParticleView& v : rig.views()) {
            values.insert(values.end(), {v.position.x, v.position.y, v.size, v.rotation});
        }
        return values;
    };
    EXPECT_EQ(run(7), run(7));
    EXPECT_NE(run(7), run(8));
}

TEST(ParticleSystem, InactiveObjectsNeitherAdvanceNorDraw) {
    Rig rig;
    GameObject& parent = rig.engine.createObject("parent");
    rig.object.setParent(&parent);
    // Keeps activation from starting the system by itself, so growth after the parent returns is
    // the old emission going on.
    rig.ps.playOnAwake = false;
    rig.ps.looping = true;
    rig.ps.rateOverTime = 60;
    rig.ps.play();
    rig.engine.runFrames(10, kFrame);
    std::size_t before = rig.ps.particleCount();
    auto positions = rig.views();

    // The parent is switched off, not the emitter, to show that the state is inherited. The
    // particles stay frozen and readable through views; it is forEachDrawable that leaves them
    // out.
    parent.setActive(false);
    rig.engine.runFrames(30, kFrame);
    EXPECT_EQ(rig.ps.particleCount(), before);
    EXPECT_EQ(rig.views().size(), positions.size());
    EXPECT_EQ(rig.views()[0].position, positions[0].position);
    int drawn = 0;
    rig.fx.forEachDrawable([&](const ParticleSystem&) { ++drawn; });
    EXPECT_EQ(drawn, 0);

    parent.setActive(true);
    rig.fx.forEachDrawable([&](const ParticleSystem&) { ++drawn; });
    EXPECT_EQ(drawn, 1);
    rig.engine.runFrames(1, kFrame);
    EXPECT_GT(rig.ps.particleCount(), before);
}

TEST(ParticleSystem, PlayOnAwakeStartsWhenTheObjectBecomesActive) {
    Engine engine;
    engine.addSystem(std::make_unique<FxSystem>(engine));
    auto built = std::make_unique<GameObject>(engine, "burst");
    built->setActive(false);
    auto& ps = built->addComponent<ParticleSystem>();
    // Set while the object is inactive, so the cycle that starts on activation uses these values.
    ps.duration = 0;
    ps.burstCount = 3;
    GameObject& object = *built;
    engine.addRoot(std::move(built));
    engine.runFrames(2, kFrame);
    EXPECT_EQ(ps.particleCount(), 0u);
    object.setActive(true);
    engine.runFrames(1, kFrame);
    EXPECT_EQ(ps.particleCount(), 3u);
}

TEST(ParticleSystem, EmissionFollowsTheEmitterWorldTransformAndSpace) {
    for (auto space : {vel::SimulationSpace::world, vel::SimulationSpace::local}) {
        Rig rig;
        GameObject& parent = rig.engine.createObject("parent");
        parent.transform().setLocalPosition({3, 1, 0});
        parent.transform().setLocalScale({2, 2, 1});
        rig.object.setParent(&parent, false);
        rig.object.transform().setLocalPosition({1, 0, 0});  // world (5, 1)
        rig.ps.simulationSpace = space;
        // No speed and equal sizes take chance out, leaving gravity as the one thing that moves
        // the particle.
        rig.ps.startSpeedMin = rig.ps.startSpeedMax = 0;
        rig.ps.startSizeMin = rig.ps.startSizeMax = 0.5f;
        rig.ps.gravity = -6;  // rising
        rig.ps.burstCount = 1;
        rig.ps.play();
        rig.engine.runFrames(1, kFrame);
        auto born = rig.views();
        ASSERT_EQ(born.size(), 1u);
        // The parent's place plus its scale times the local offset: 3 + 2 * 1 = 5. The size is 0.5
        // * 2 = 1.
        EXPECT_FLOAT_EQ(born[0].position.x, 5);
        EXPECT_FLOAT_EQ(born[0].position.y, 1);
        EXPECT_FLOAT_EQ(born[0].size, 1.0f);  // scaled by the emitter's world scale

        rig.engine.runFrames(30, kFrame);
        EXPECT_GT(rig.views()[0].position.y, 1.5f);

        // No frame runs after this move, so views must work out local particles from the emitter's
        // current transform: -3 + 2 * 1 = -1.
        parent.transform().setLocalPosition({-3, 1, 0});
        float x = rig.views()[0].position.x;
        if (space == vel::SimulationSpace::world)
            EXPECT_FLOAT_EQ(x, 5) << "world particles stay behind";
        else
            EXPECT_FLOAT_EQ(x, -1) << "local particles move with the emitter";
    }
}

TEST(ParticleSystem, ColourAndSizeChangeOverLife) {
    Rig rig;
    rig.ps.startLifetimeMin = rig.ps.startLifetimeMax = 1.0f;
    rig.ps.startSizeMin = rig.ps.startSizeMax = 1.0f;
    rig.ps.sizeOverLifeStart = 1.0f;
    rig.ps.sizeOverLifeEnd = 0.0f;
    rig.ps.startColor = {1, 0, 0, 1};
    rig.ps.endColor = {0, 0, 1, 0};
    rig.ps.burstCount = 1;
    rig.ps.play();
    // This frame gives birth to the particle without ageing it. The two steps after it bring it to
    // 0.5 s, half its life, where size, red, blue and alpha are all midway between their ends.
    rig.engine.runFrames(1, kFrame);
    rig.engine.step(0.25);
    rig.engine.step(0.25);
    auto v = rig.views();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_NEAR(v[0].size, 0.5f, 1e-4);
    EXPECT_NEAR(v[0].color.r, 0.5f, 1e-4);
    EXPECT_NEAR(v[0].color.b, 0.5f, 1e-4);
    EXPECT_NEAR(v[0].color.a, 0.5f, 1e-4);
}

}  // namespace
