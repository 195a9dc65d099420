#pragma once
// Small looping motions set up in the scenes: a pulsing scale, a back-and-forth move, a
// rotation tween, a constant spin, a heartbeat for buttons and a periodic jump.

#include "platform/core/engine.hpp"
#include "platform/tween/tweens.hpp"

// The tween helpers' common part: a tween towards FinalScale starts (looping by loopType) each
// time the helper is enabled, resuming the object's paused tweens; disabling pauses every
// tween of the object.
class TweenHelper : public vel::Behaviour {
public:
    VEL_FIELD(vel::Vec3, FinalScale);
    VEL_FIELD(vel::Ease, easeType, vel::Ease::linear);
    VEL_FIELD(vel::LoopType, loopType, vel::LoopType::none);
    VEL_FIELD(float, time, 1.0f);

    void onEnable() override;
    void onDisable() override;

protected:
    virtual vel::TweenHandle startTween(vel::TweenSystem& tweens) = 0;
};

// Scale tween to FinalScale.
class ScaleHelper2 : public TweenHelper {
    VEL_COMPONENT(ScaleHelper2)
protected:
    vel::TweenHandle startTween(vel::TweenSystem& tweens) override;
};

// Local move tween to FinalScale; always linear (easeType is not used).
class MoveHelperGen : public TweenHelper {
    VEL_COMPONENT(MoveHelperGen)
protected:
    vel::TweenHandle startTween(vel::TweenSystem& tweens) override;
};

// Rotate tween to the Euler angles FinalScale (degrees), after `delay`.
class RotateHelper : public TweenHelper {
    VEL_COMPONENT(RotateHelper)
public:
    VEL_FIELD(float, delay, 0.0f);

protected:
    vel::TweenHandle startTween(vel::TweenSystem& tweens) override;
};

// Turns the object by `speed` degrees about its own z every physics step.
class Rotate : public vel::Behaviour {
    VEL_COMPONENT(Rotate)
public:
    VEL_FIELD(float, speed, 1.0f);

    void fixedUpdate() override;
};

// Beats the local x/y scale up by `intensity` and back, with `delay` before each beat.
class HeartBeatAnimationEffect : public vel::Behaviour {
    VEL_COMPONENT(HeartBeatAnimationEffect)
public:
    VEL_FIELD(float, intensity, 1.1f);
    VEL_FIELD(float, animSpeed, 1.0f);
    VEL_FIELD(float, delay, 0.0f);

    void start() override;
    void onEnable() override;
    void update() override;

    vel::Routine animatePulse(vel::GameObject* obj);

private:
    void takeRestScale();

    bool animationFlag = false;
    float startScaleX = 1, startScaleY = 1;
    float endScaleX = 1, endScaleY = 1;
};

// Punches the object up by half a unit once every 2 s while enabled.
class ShakePosition : public vel::Behaviour {
    VEL_COMPONENT(ShakePosition)
public:
    void onEnable() override;
    void onDisable() override;

    vel::Routine Waitt();
    VEL_SEQUENCE(Waitt);

private:
    bool isRunning = false;
};

void registerMotionBehaviours(vel::ComponentRegistry& registry);
