// The salon conventions every station handler and offer sequence is built from.

#include "level/salon.hpp"

#include "level/drag_tool.hpp"
#include "level/level3.hpp"
#include "level/sounds_manager.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/sprite.hpp"
#include "platform/system/log.hpp"
#include "platform/tween/tweens.hpp"
#include "shell/motion/motion_behaviours.hpp"

namespace {

void setPulse(vel::GameObject& object, bool on) {
    if (auto* pulse = object.getComponent<ScaleHelper2>()) pulse->setEnabled(on);
}

// Unlike the pulse, the box collider is required: an object without one is reported as missing.
void setCollider(vel::GameObject& object, bool on) { object.require<vel::BoxCollider>().setEnabled(on); }

// Patches take their collider off whatever shape they carry.
void setAnyCollider(vel::GameObject& object, bool on) {
    if (auto* collider = object.getComponent<vel::Collider>()) collider->setEnabled(on);
}

void showSprite(vel::GameObject& object) {
    if (auto* sprite = object.getComponent<vel::SpriteRenderer>()) sprite->visible = true;
}

}  // namespace

namespace velvetina {

void Salon::showMeter() { level_.statusSlider->gameObject().setActive(true); }

// Each step closes the share k of the gap that is left, so the meter slows as it fills and never
// quite reaches 1. At k = 0.009 from empty, the first step gives 0.009, the second about 0.0179,
// and 0.9 is reached after 255 steps.
bool Salon::rubFill(float k) {
    level_.fillValue = level_.fillValue + (1.0f - level_.fillValue) * k;
    level_.statusSlider->setValue(level_.fillValue);
    return level_.fillValue >= salon::kRubComplete;
}

bool Salon::patchFill(vel::GameObject& patch, vel::GameObject& patches) {
    const int count = static_cast<int>(patches.childCount());
    // An empty layer has to end here, before the division by count below.
    if (count == 0) vel::missing("patch layer \"" + patches.path() + "\" has no patches");
    vel::Slider& meter = *level_.statusSlider;
    ++maskCounter_;
    meter.setValue(meter.value + 1.0f / static_cast<float>(count));
    showSprite(patch);
    // With its collider off, a patch that was counted cannot be touched and counted again.
    setAnyCollider(patch, false);
    setPulse(patch, true);
    // Either test can finish the step. With 8 patches and an empty meter, the sixth touch gives
    // 0.75 and goes on; the seventh gives 0.875 and completes with one patch untouched.
    if (maskCounter_ < count && !(meter.value > salon::kPatchComplete)) return false;
    // Completion can come before every patch was touched, so the rest are shown and closed here
    // too.
    for (auto& each : patches.children()) {
        setAnyCollider(*each, false);
        setPulse(*each, true);
        showSprite(*each);
    }
    return true;
}

// The touch count is left alone; the next offer or restartCount clears it.
void Salon::resetAndHideMeter() {
    level_.fillValue = 0;
    level_.statusSlider->setValue(0);
    level_.statusSlider->gameObject().setActive(false);
}

void Salon::completionFeedback(bool withVoice, vel::SoundSource* workingSound,
                                vel::ParticleSystem* workingParticle) {
    // Feedback never stops a step: a missing burst or sound is only left out.
    if (!level_.explosion.empty()) {
        int r = level_.engine().randomIndex(static_cast<int>(level_.explosion.size()));
        if (auto* burst = level_.explosion[static_cast<std::size_t>(r)].get()) burst->play();
    }
    if (withVoice) {
        if (auto* bank = SoundsManagerr::Instance()) bank->speakingSound();
    }
    if (auto* chime = level_.completion.get()) chime->play();
    if (workingSound) workingSound->stop();
    if (workingParticle) workingParticle->stop();
}

// offerTool undoes this for the tool but not for the sensor, whose collider the caller has to
// switch on again.
void Salon::retireTool(vel::GameObject& tool, vel::GameObject* sensor) {
    setCollider(tool, false);
    if (sensor) setCollider(*sensor, false);
    setPulse(tool, false);
    tool.require<level3DragTool>().isStop = true;
}

// The target is local to the tool's parent, so the default of zero is the origin of its slot. The
// call only starts the move and does not wait for it.
void Salon::sendHome(vel::GameObject& tool, vel::Ease ease, float time, vel::Vec3 target) {
    vel::tween::moveLocal(tool, target, time).ease(ease).owner(level_);
}

// The rays stay active and are only moved out of view; offerTool brings them back.
void Salon::hideRays(vel::Vec3 pos) { level_.rays->transform().setLocalPosition(pos); }

void Salon::offerTool(vel::GameObject& tool, bool resetCounter) {
    setCollider(tool, true);
    setPulse(tool, true);
    tool.require<level3DragTool>().isStop = false;
    // Passing false keeps the touches counted so far, for an offer that continues a count.
    if (resetCounter) restartCount();
    level_.rays->setParent(tool.parent());
    // Set after the change of parent, so that zero means the new slot's origin.
    level_.rays->transform().setLocalPosition({0, 0, 0});
}

// The target's position is read once, so the hand does not follow a target that moves later.
void Salon::placeHand(vel::GameObject& target, float dy, float angle) {
    vel::Transform& hand = level_.handIndi->transform();
    vel::Vec3 at = target.transform().position();
    hand.setPosition({at.x, at.y + dy, hand.position().z});
    hand.setRotation(angle);
}

void Salon::showHand(vel::GameObject& target, float dy, float angle) {
    level_.handIndi->setActive(true);
    placeHand(target, dy, angle);
}

void Salon::hideHand() { level_.handIndi->setActive(false); }

}  // namespace velvetina
