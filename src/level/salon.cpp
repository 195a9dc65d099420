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

void setCollider(vel::GameObject& object, bool on) { object.require<vel::BoxCollider>().setEnabled(on); }

// Patches take their collider off whatever shape they carry.
void setAnyCollider(vel::GameObject& object, bool on) {
    if (auto* collider = object.getComponent<vel::Collider>()) collider->setEnabled(on);
}

void showSprite(vel::GameObject& object) {
    if (auto* sprite = object.getComponent<vel::SpriteRenderer>()) sprite->visible = true;
}

}  // namespace

void level3::showMeter() { statusSlider->gameObject().setActive(true); }

bool level3::rubFill(float k) {
    fillValue = fillValue + (1.0f - fillValue) * k;
    statusSlider->setValue(fillValue);
    return fillValue >= velvetina::salon::kRubComplete;
}

bool level3::patchFill(vel::GameObject& patch, vel::GameObject& layer) {
    vel::GameObject& patches = layer.child(0);
    const int count = static_cast<int>(patches.childCount());
    if (count == 0) vel::missing("patch layer of \"" + layer.path() + "\" has no patches");
    vel::Slider& meter = *statusSlider;
    ++MaskCounter;
    meter.setValue(meter.value + 1.0f / static_cast<float>(count));
    showSprite(patch);
    setAnyCollider(patch, false);
    setPulse(patch, true);
    if (MaskCounter < count && !(meter.value > velvetina::salon::kPatchComplete)) return false;
    for (auto& each : patches.children()) {
        setAnyCollider(*each, false);
        setPulse(*each, true);
        showSprite(*each);
    }
    return true;
}

void level3::resetAndHideMeter() {
    fillValue = 0;
    statusSlider->setValue(0);
    statusSlider->gameObject().setActive(false);
}

void level3::completionFeedback(bool withVoice, vel::SoundSource* workingSound,
                                vel::ParticleSystem* workingParticle) {
    // Feedback never stops a step: a missing burst or sound is only left out.
    if (!explosion.empty()) {
        int r = engine().randomIndex(static_cast<int>(explosion.size()));
        if (auto* burst = explosion[static_cast<std::size_t>(r)].get()) burst->play();
    }
    if (withVoice) {
        if (auto* bank = SoundsManagerr::Instance()) bank->speakingSound();
    }
    if (auto* chime = completion.get()) chime->play();
    if (workingSound) workingSound->stop();
    if (workingParticle) workingParticle->stop();
}

void level3::retireTool(vel::GameObject& tool, vel::GameObject* sensor) {
    setCollider(tool, false);
    if (sensor) setCollider(*sensor, false);
    setPulse(tool, false);
    tool.require<level3DragTool>().isStop = true;
}

void level3::sendHome(vel::GameObject& tool, vel::Ease ease, float time, vel::Vec3 target) {
    vel::tween::moveLocal(tool, target, time).ease(ease).owner(*this);
}

void level3::hideRays(vel::Vec3 pos) { rays->transform().setLocalPosition(pos); }

void level3::offerTool(vel::GameObject& tool, bool resetCounter) {
    setCollider(tool, true);
    setPulse(tool, true);
    tool.require<level3DragTool>().isStop = false;
    if (resetCounter) MaskCounter = 0;
    rays->setParent(tool.parent());
    rays->transform().setLocalPosition({0, 0, 0});
}

void level3::placeHand(vel::GameObject& target, float dy, float angle) {
    vel::Transform& hand = handIndi->transform();
    vel::Vec3 at = target.transform().position();
    hand.setPosition({at.x, at.y + dy, hand.position().z});
    hand.setRotation(angle);
}

void level3::showHand(vel::GameObject& target, float dy, float angle) {
    handIndi->setActive(true);
    placeHand(target, dy, angle);
}

void level3::hideHand() { handIndi->setActive(false); }
