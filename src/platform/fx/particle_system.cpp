#include "platform/fx/particle_system.hpp"

#include "platform/core/engine.hpp"
#include "platform/fx/fx_system.hpp"

#include <algorithm>
#include <cmath>

namespace vel {

namespace {

constexpr float kDegrees = 3.14159265358979323846f / 180.0f;
// A looping cycle shorter than this is treated as this long (no endless wrap in one step).
constexpr float kShortestLoop = 0.01f;

Color mix(Color a, Color b, float t) {
    return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t}
        .clamped();
}

float scaleFactor(const Transform& transform) {
    Vec3 s = transform.lossyScale();
    return (std::fabs(s.x) + std::fabs(s.y)) * 0.5f;
}

}  // namespace

std::string FieldText<SimulationSpace>::parse(SimulationSpace& out, std::string_view text) {
    if (text == "world") {
        out = SimulationSpace::world;
    } else if (text == "local") {
        out = SimulationSpace::local;
    } else {
        return "simulation space must be \"world\" or \"local\", not \"" + std::string(text) + "\"";
    }
    return {};
}

void ParticleSystem::play() {
    if (emitting_) return;
    emitting_ = true;
    cycleTime_ = 0;
    rateCarry_ = 0;
    startBurstFired_ = false;
    burstFired_.assign(burstTimes.size(), 0);
}

void ParticleSystem::stop() { emitting_ = false; }

void ParticleSystem::clear() {
    particles_.clear();
    pendingEmit_ = 0;
}

void ParticleSystem::stopAndClear() {
    stop();
    clear();
}

void ParticleSystem::emit(int count) {
    if (count > 0) pendingEmit_ += count;
}

float ParticleSystem::range(float lo, float hi) {
    if (hi <= lo) return lo;
    // Own mapping of the engine's generator: the same seed gives the same effect everywhere.
    std::uint32_t bits = engine().random()();
    return lo + (hi - lo) * static_cast<float>(static_cast<double>(bits) / 4294967296.0);
}

void ParticleSystem::spawn(int count) {
    int room = std::max(0, maxParticles) - static_cast<int>(particles_.size());
    count = std::min(count, room);
    if (count <= 0) return;
    const Transform& t = transform();
    bool world = simulationSpace == SimulationSpace::world;
    Vec2 origin = world ? t.position().xy() : Vec2{};
    float baseAngle = direction + (world ? t.rotation() : 0.0f);
    float scale = world ? scaleFactor(t) : 1.0f;
    for (int i = 0; i < count; ++i) {
        Particle p;
        float angle = (baseAngle + range(-spread * 0.5f, spread * 0.5f)) * kDegrees;
        float speed = range(startSpeedMin, startSpeedMax) * scale;
        p.position = origin;
        p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
        p.lifetime = range(startLifetimeMin, startLifetimeMax);
        p.size = range(startSizeMin, startSizeMax) * scale;
        p.rotation = range(startRotationMin, startRotationMax) + (world ? t.rotation() : 0.0f);
        p.angularVelocity = range(angularVelocityMin, angularVelocityMax);
        if (p.lifetime <= 0) continue;  // born dead
        particles_.push_back(p);
    }
}

// Emission over [from, to) of the cycle; with `cycleEnds` the end itself is included.
void ParticleSystem::emitSpan(float from, float to, bool cycleEnds) {
    auto inSpan = [&](float at) { return at >= from && (at < to || (cycleEnds && at <= to)); };
    if (!startBurstFired_ && inSpan(0.0f)) {
        startBurstFired_ = true;
        spawn(burstCount);
    }
    burstFired_.resize(burstTimes.size(), 0);
    for (std::size_t i = 0; i < burstTimes.size(); ++i) {
        if (burstFired_[i] || !inSpan(burstTimes[i])) continue;
        burstFired_[i] = 1;
        spawn(i < burstCounts.size() ? burstCounts[i] : 0);
    }
    if (rateOverTime > 0 && to > from) {
        // Never owe more than the system can hold (a huge rate must not overflow the count).
        rateCarry_ = std::min(rateCarry_ + rateOverTime * (to - from), static_cast<float>(maxParticles) + 1.0f);
        int whole = static_cast<int>(std::max(rateCarry_, 0.0f));
        rateCarry_ -= static_cast<float>(whole);
        spawn(whole);
    }
}

void ParticleSystem::simulate(float dt) {
    if (dt < 0) dt = 0;
    // Existing particles age first; those emitted in this step start at age 0.
    if (!particles_.empty()) {
        Vec2 fall{0, -gravity * dt};
        if (simulationSpace == SimulationSpace::local && gravity != 0)
            fall = transform().worldToLocal().applyVector(fall);
        for (Particle& p : particles_) {
            p.age += dt;
            p.velocity = p.velocity + fall;
            p.position = p.position + p.velocity * dt;
            p.rotation += p.angularVelocity * dt;
        }
        std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    }

    if (emitting_) {
        float length = looping ? std::max(duration, kShortestLoop) : std::max(duration, 0.0f);
        float from = cycleTime_;
        float to = from + dt;
        if (to < length) {
            emitSpan(from, to, false);
            cycleTime_ = to;
        } else {
            emitSpan(from, length, true);
            if (looping) {
                // At most one new cycle per step: a stalled frame does not replay many cycles.
                float rest = std::min(to - length, length);
                startBurstFired_ = false;
                std::fill(burstFired_.begin(), burstFired_.end(), 0);
                emitSpan(0.0f, rest, false);
                cycleTime_ = rest;
            } else {
                emitting_ = false;
                cycleTime_ = length;
            }
        }
    }

    if (pendingEmit_ > 0) spawn(std::exchange(pendingEmit_, 0));
}

void ParticleSystem::collect(std::vector<ParticleView>& out) const {
    bool local = simulationSpace == SimulationSpace::local;
    Affine2 toWorld = local ? transform().localToWorld() : Affine2{};
    float localScale = local ? scaleFactor(transform()) : 1.0f;
    float localTurn = local ? transform().rotation() : 0.0f;
    out.reserve(out.size() + particles_.size());
    for (const Particle& p : particles_) {
        float life = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        ParticleView view;
        view.position = local ? toWorld.apply(p.position) : p.position;
        float grow = sizeOverLifeStart + (sizeOverLifeEnd - sizeOverLifeStart) * life;
        view.size = std::max(0.0f, p.size * grow * localScale);
        view.rotation = p.rotation + localTurn;
        view.color = mix(startColor, endColor, life);
        out.push_back(view);
    }
}

void ParticleSystem::attached() {
    if (auto* fx = engine().system<FxSystem>()) fx->add(this);
}

void ParticleSystem::detached() {
    if (auto* fx = engine().system<FxSystem>()) fx->remove(this);
}

void ParticleSystem::activeChanged(bool nowActive) {
    if (nowActive && playOnAwake) {
        clear();
        emitting_ = false;
        play();
    }
}

}  // namespace vel
