#pragma once
// Tweens: move, scale and rotate an object over time, punch or shake it, or run a number from
// one value to another. Advanced after the frame's sequences with game time.
//
//   vel::tween::moveLocal(tool, {0, 0, 0}, 1.8f).ease(vel::Ease::easeInCubic).onComplete([&] { ... });
//   vel::tweens(engine).scale(patch, {0, 0, 0}, 0.8f).ease(vel::Ease::easeInSine);
//
// Defaults: ease-out expo (punches use the punch curve, shakes fade linearly), no loop, no
// delay, world space. A tween's start value is taken when it starts, after its delay.
//
// One tween per channel per object: a new tween replaces the running or paused one on the same
// channel, without calling its completion.
//   position: move, punchPosition, shake      scale: scale, punchScale      rotation: rotate
//   value:    value tweens run side by side; a named one replaces the one of the same name.
// A punch or shake that is replaced or stopped puts the object back where it was punched from.
//
// Tweens of an inactive object wait; tweens of a destroyed object vanish; loading a scene
// drops the tweens of its objects (objects kept across loads keep theirs).

#include "platform/core/engine.hpp"
#include "platform/tween/easing.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vel {

class TweenSystem;
struct Tween;

enum class TweenKind { move, scale, rotate, value, punchScale, punchPosition, shake };
enum class TweenChannel { position, scale, rotation, value };

TweenChannel channelOf(TweenKind kind);

// Adjusts a tween just started; does nothing once the tween has ended or was replaced.
class TweenHandle {
public:
    TweenHandle() = default;

    TweenHandle& ease(Ease curve);
    TweenHandle& delay(float seconds);
    // `passes` ends the loop after that many passes (ping-pong: each way is one); 0 = endless.
    TweenHandle& loop(LoopType type, int passes = 0);
    TweenHandle& local(bool inLocalSpace = true);
    TweenHandle& world() { return local(false); }
    // Start value instead of the object's state when the tween starts.
    TweenHandle& from(Vec3 start);
    TweenHandle& onComplete(std::function<void()> done);
    TweenHandle& onUpdate(std::function<void(float)> update);
    // Component named in the log when a callback fails.
    TweenHandle& owner(const Component& who);
    // Value tweens: replaces the object's other value tween of this name.
    TweenHandle& named(std::string name);

    bool running() const;
    std::uint64_t id() const { return id_; }
    void stop();

private:
    friend class TweenSystem;
    TweenHandle(TweenSystem* system, std::uint64_t id) : system_(system), id_(id) {}
    Tween* get() const;

    TweenSystem* system_ = nullptr;
    std::uint64_t id_ = 0;
};

class TweenSystem : public EngineSystem {
public:
    explicit TweenSystem(Engine& engine);
    ~TweenSystem() override;

    TweenHandle move(GameObject& object, Vec3 target, float time);
    TweenHandle moveLocal(GameObject& object, Vec3 target, float time);
    TweenHandle scale(GameObject& object, Vec3 target, float time);  // local scale
    // Euler degrees. World space turns z in world terms; x and y are always local.
    TweenHandle rotate(GameObject& object, Vec3 euler, float time);
    TweenHandle rotateLocal(GameObject& object, Vec3 euler, float time);
    TweenHandle punchScale(GameObject& object, Vec3 amount, float time);
    TweenHandle punchPosition(GameObject& object, Vec3 amount, float time);
    // Random offsets up to `amount` on each axis, fading to rest.
    TweenHandle shake(GameObject& object, Vec3 amount, float time);
    TweenHandle value(GameObject& object, float from, float to, float time, std::function<void(float)> update);
    // Calls the behaviour's operation `operation(float)` with each value; named after it.
    TweenHandle value(Behaviour& behaviour, std::string_view operation, float from, float to, float time);

    // All tweens of one object.
    void pause(const GameObject& object);
    void resume(const GameObject& object);
    void stop(const GameObject& object);
    void stop(const GameObject& object, TweenChannel channel);
    bool isTweening(const GameObject& object) const;
    // True while a move tween that ends (not an endless loop) and covers more than
    // `minDistance` runs on an active object: something is still sliding into place.
    bool anyMoveUnderway(float minDistance) const;
    std::size_t count() const;
    std::size_t count(const GameObject& object) const;

    void lateUpdate() override;
    void objectDestroyed(GameObject& object) override;
    void sceneUnloading() override;

private:
    friend class TweenHandle;
    Tween* find(std::uint64_t id) const;
    TweenHandle add(GameObject& object, TweenKind kind, Vec3 target, float time);
    void replaceOthers(const Tween& fresh);
    void end(Tween& tween, bool restore);
    void advance(Tween& tween, GameObject& object, float dt);
    void begin(Tween& tween, GameObject& object);
    void apply(Tween& tween, GameObject& object, float phase, bool backwards);
    void complete(Tween& tween);
    void compact();

    Engine& engine_;
    std::vector<std::unique_ptr<Tween>> tweens_;
    std::unordered_map<std::uint64_t, Tween*> byId_;
    std::uint64_t nextId_ = 1;
    bool advancing_ = false;
};

// The engine's tween system, added on first use.
TweenSystem& tweens(Engine& engine);

namespace tween {
inline TweenHandle move(GameObject& o, Vec3 target, float time) { return tweens(o.engine()).move(o, target, time); }
inline TweenHandle moveLocal(GameObject& o, Vec3 target, float time) {
    return tweens(o.engine()).moveLocal(o, target, time);
}
inline TweenHandle scale(GameObject& o, Vec3 target, float time) { return tweens(o.engine()).scale(o, target, time); }
inline TweenHandle rotate(GameObject& o, Vec3 euler, float time) { return tweens(o.engine()).rotate(o, euler, time); }
inline TweenHandle rotateLocal(GameObject& o, Vec3 euler, float time) {
    return tweens(o.engine()).rotateLocal(o, euler, time);
}
inline TweenHandle punchScale(GameObject& o, Vec3 amount, float time) {
    return tweens(o.engine()).punchScale(o, amount, time);
}
inline TweenHandle punchPosition(GameObject& o, Vec3 amount, float time) {
    return tweens(o.engine()).punchPosition(o, amount, time);
}
inline TweenHandle shake(GameObject& o, Vec3 amount, float time) { return tweens(o.engine()).shake(o, amount, time); }
inline TweenHandle value(GameObject& o, float from, float to, float time, std::function<void(float)> update) {
    return tweens(o.engine()).value(o, from, to, time, std::move(update));
}
inline void pause(GameObject& o) { tweens(o.engine()).pause(o); }
inline void resume(GameObject& o) { tweens(o.engine()).resume(o); }
inline void stop(GameObject& o) { tweens(o.engine()).stop(o); }
}  // namespace tween

}  // namespace vel
