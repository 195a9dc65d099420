#pragma once
// Particle effects: an emitter component simulated by FxSystem (fx_system.hpp) after the
// per-frame callbacks, with game time and the engine's random source (so a fixed seed gives
// the same bursts every run).
//
// Units: positions and sizes in world units (a size is the particle's drawn width; its picture
// keeps its aspect ratio), speeds in units per second, gravity in units per second squared
// pulling down world y (negative gravity makes particles rise), angles in degrees counter-clockwise.
// Sizes and speeds are multiplied by the emitter's world scale at emission.

#include "platform/core/component.hpp"
#include "platform/render/particle_drawing.hpp"

#include <cstdint>
#include <vector>

namespace vel {

// Particles of a world-space system stay where they were emitted when the emitter moves;
// those of a local-space system move with it.
enum class SimulationSpace { world, local };

template <>
struct FieldText<SimulationSpace> {
    static constexpr std::string_view name = "simulation space";
    static std::string parse(SimulationSpace& out, std::string_view text);  // "world" or "local"
};

class ParticleSystem : public Component, public ParticleDrawing {
    VEL_COMPONENT(ParticleSystem)
public:
    VEL_FIELD(Picture, picture);
    VEL_FIELD(float, duration, 1.0f);        // seconds of one emission cycle
    VEL_FIELD(bool, looping, false);         // cycles repeat until stop()
    VEL_FIELD(bool, playOnAwake, true);      // plays each time the component becomes active
    VEL_FIELD(float, startLifetimeMin, 1.0f);
    VEL_FIELD(float, startLifetimeMax, 1.0f);
    VEL_FIELD(float, startSpeedMin, 1.0f);
    VEL_FIELD(float, startSpeedMax, 1.0f);
    VEL_FIELD(float, startSizeMin, 0.3f);
    VEL_FIELD(float, startSizeMax, 0.3f);
    VEL_FIELD(float, direction, 90.0f);      // emission direction in the emitter's space; 90 = up
    VEL_FIELD(float, spread, 360.0f);        // full width of the cone around `direction`
    VEL_FIELD(float, rateOverTime, 0.0f);    // particles per second while emitting
    VEL_FIELD(int, burstCount, 0);           // particles emitted at the start of each cycle
    VEL_FIELD(std::vector<float>, burstTimes);  // further bursts: seconds into the cycle...
    VEL_FIELD(std::vector<int>, burstCounts);   // ...and their counts (paired by index)
    VEL_FIELD(float, gravity, 0.0f);         // downward acceleration (world); negative rises
    VEL_FIELD(float, sizeOverLifeStart, 1.0f);  // size multiplier at birth...
    VEL_FIELD(float, sizeOverLifeEnd, 1.0f);    // ...and at death, linear in between
    VEL_FIELD(Color, startColor, 1, 1, 1, 1);
    VEL_FIELD(Color, endColor, 1, 1, 1, 1);
    VEL_FIELD(float, startRotationMin, 0.0f);
    VEL_FIELD(float, startRotationMax, 0.0f);
    VEL_FIELD(float, angularVelocityMin, 0.0f);  // degrees per second
    VEL_FIELD(float, angularVelocityMax, 0.0f);
    VEL_FIELD(SimulationSpace, simulationSpace, SimulationSpace::world);
    VEL_FIELD(int, maxParticles, 200);
    VEL_FIELD(int, sortingOrder, 0);
    VEL_FIELD(bool, overUi, false);          // drawn above the UI widgets (touch feedback)

    // Starts an emission cycle from its beginning. While a cycle is emitting this does
    // nothing (calling it every frame keeps one cycle going); after stop() or a finished
    // cycle it starts again. Live particles are kept.
    void play();
    // Ends emission; live particles finish their lives.
    void stop();
    // Removes every live particle (emission state unchanged).
    void clear();
    // Stops emitting and removes every live particle.
    void stopAndClear();
    // True while emitting or while particles are alive.
    bool isPlaying() const { return emitting_ || !particles_.empty(); }
    bool isEmitting() const { return emitting_; }
    // Emits `count` particles now (at the next simulation step), playing or not.
    void emit(int count);

    std::size_t particleCount() const { return particles_.size(); }
    // Seconds into the current cycle.
    float cycleTime() const { return cycleTime_; }

    // ParticleDrawing: the live particles in world space, oldest first.
    const Picture& particlePicture() const override { return picture; }
    int particleSortingOrder() const override { return sortingOrder; }
    bool drawnOverUi() const override { return overUi; }
    void collect(std::vector<ParticleView>& out) const override;
    bool drawable() const override { return isActiveAndEnabled() && !particles_.empty(); }

    // Advances by `dt` game seconds (FxSystem calls this for active systems).
    void simulate(float dt);

    void attached() override;
    void detached() override;
    void activeChanged(bool nowActive) override;

private:
    struct Particle {
        Vec2 position;   // world, or emitter-local for local space
        Vec2 velocity;   // same space as position
        float age = 0;
        float lifetime = 1;
        float size = 0;  // start size (already scaled)
        float rotation = 0;
        float angularVelocity = 0;
    };

    void spawn(int count);
    float range(float lo, float hi);
    void emitSpan(float from, float to, bool cycleEnds);

    std::vector<Particle> particles_;
    bool emitting_ = false;
    float cycleTime_ = 0;
    float rateCarry_ = 0;         // fractional particles owed by rateOverTime
    int pendingEmit_ = 0;
    bool startBurstFired_ = false;
    std::vector<std::uint8_t> burstFired_;  // per entry of burstTimes, this cycle
};

}  // namespace vel
