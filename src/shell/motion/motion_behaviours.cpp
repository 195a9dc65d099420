/*
 * Scene motions that run by themselves once their object is enabled. The tween helpers differ only
 * in the tween that startTween returns; the shared onEnable adds looping and ownership to it. The
 * heartbeat and the periodic jump are sequences instead: the heartbeat raises a flag that update
 * turns into the next beat, while the jump's sequence starts itself again.
 */
#include "shell/motion/motion_behaviours.hpp"

#include "platform/system/log.hpp"

#include <algorithm>

namespace {

// Pausing needs no system if none was ever made (nothing to pause, e.g. while shutting down).
void pauseAll(vel::Component& self) {
    if (auto* tweens = self.engine().system<vel::TweenSystem>()) tweens->pause(self.gameObject());
}

float smoothStep(float from, float to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // The curve is flat at both ends: t 0.25 gives k 0.156, t 0.5 gives 0.5. Clamping t first lets
    // callers overshoot 1 and still get exactly `to`.
    float k = t * t * (3.0f - 2.0f * t);
    return from * (1.0f - k) + to * k;  // lands exactly on both ends
}

}  // namespace

void TweenHelper::onEnable() {
    vel::TweenSystem& tweens = vel::tweens(engine());
    tweens.resume(gameObject());
    startTween(tweens).loop(loopType).owner(*this);
}

void TweenHelper::onDisable() { pauseAll(*this); }

vel::TweenHandle ScaleHelper2::startTween(vel::TweenSystem& tweens) {
    return tweens.scale(gameObject(), FinalScale, time).ease(easeType);
}

vel::TweenHandle MoveHelperGen::startTween(vel::TweenSystem& tweens) {
    return tweens.moveLocal(gameObject(), FinalScale, time).ease(vel::Ease::linear);
}

vel::TweenHandle RotateHelper::startTween(vel::TweenSystem& tweens) {
    return tweens.rotate(gameObject(), FinalScale, time).ease(easeType).delay(delay);
}

// No time factor here: `speed` counts per physics step, so another step length changes the spin
// rate.
void Rotate::fixedUpdate() { transform().rotate(speed); }

void HeartBeatAnimationEffect::takeRestScale() {
    // Both start and onEnable come here; since this only raises a flag, two calls before one
    // update still give one beat.
    animationFlag = true;
    vel::Vec3 s = transform().localScale();
    startScaleX = s.x;
    startScaleY = s.y;
    endScaleX = startScaleX * intensity;
    endScaleY = startScaleY * intensity;
}

void HeartBeatAnimationEffect::start() { takeRestScale(); }

void HeartBeatAnimationEffect::onEnable() { takeRestScale(); }

void HeartBeatAnimationEffect::update() {
    if (!animationFlag) return;
    // Lowered before the beat starts, or update would stop and restart the beat every frame;
    // animatePulse raises it again when done.
    animationFlag = false;
    // One beat at a time: a beat still running from before a re-enable gives way.
    stopSequence("animatePulse");
    startSequence(animatePulse(&gameObject()), "animatePulse");
}

vel::Routine HeartBeatAnimationEffect::animatePulse(vel::GameObject* obj) {
    // At zero speed the loops below would never reach 1. Written as a negation, the test catches
    // NaN too. The flag stays down, so the warning comes once per start or enable, not per frame.
    if (!(animSpeed > 0.0f)) {
        vel::log::warn("HeartBeatAnimationEffect on \"{}\": animSpeed {} must be above 0; no beat",
                       obj->path(), animSpeed);
        co_return;
    }
    co_await vel::seconds(delay);
    vel::Transform& t = obj->transform();
    auto setXY = [&](float x, float y) {
        vel::Vec3 s = t.localScale();
        t.setLocalScale({x, y, s.z});
    };
    // At animSpeed 1 growing takes about 0.18 s (1 / 5.5) and shrinking 0.5 s. The last pass goes
    // beyond 1 and is clamped, which puts the scale right on its end value for the comparisons
    // that follow.
    for (float grow = 0; grow <= 1.0f;) {
        grow += engine().time().deltaTime * 5.5f * animSpeed;
        setXY(smoothStep(startScaleX, endScaleX, grow), smoothStep(startScaleY, endScaleY, grow));
        co_await vel::nextFrame();
    }
    if (t.localScale().x >= endScaleX) {
        for (float shrink = 0; shrink <= 1.0f;) {
            shrink += engine().time().deltaTime * 2.0f * animSpeed;
            setXY(smoothStep(endScaleX, startScaleX, shrink), smoothStep(endScaleY, startScaleY, shrink));
            co_await vel::nextFrame();
        }
    }
    // Back at rest: after a short pause the flag lets update start the next beat.
    if (t.localScale().x <= startScaleX) {
        co_await vel::seconds(0.1);
        animationFlag = true;
    }
}

void ShakePosition::onEnable() {
    isRunning = true;
    vel::tweens(engine()).resume(gameObject());
    startSequence("Waitt");
}

void ShakePosition::onDisable() {
    // Lowered along with stopping the sequence, so that a Waitt begun while disabled ends at once.
    isRunning = false;
    pauseAll(*this);
    stopSequence("Waitt");
}

vel::Routine ShakePosition::Waitt() {
    if (!isRunning) co_return;
    vel::tweens(engine()).punchPosition(gameObject(), {0, 0.5f, 0}, 1.0f).owner(*this);
    co_await vel::seconds(2.0);
    // Repeats by starting a fresh run of itself, which checks isRunning again.
    startSequence("Waitt");
}

void registerMotionBehaviours(vel::ComponentRegistry& registry) {
    registry.add<ScaleHelper2>();
    registry.add<MoveHelperGen>();
    registry.add<RotateHelper>();
    registry.add<Rotate>();
    registry.add<HeartBeatAnimationEffect>();
    registry.add<ShakePosition>();
}
