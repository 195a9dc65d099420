/*
 * Dresses a doll by one stored index, which picks entries from parallel sprite lists, and animates
 * its eyes. girlManager applies the index on start and again whenever chnageGirl is called. The
 * two eye classes share no state with it: the blink is a routine that starts itself again, and the
 * pupil moves frame by frame from a rest place recorded in awake.
 */
#include "shell/doll.hpp"

#include "platform/input/input_system.hpp"
#include "platform/render/sprite.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/tween/tweens.hpp"

#include <algorithm>
#include <cmath>

girlManager* girlManager::instance = nullptr;

namespace {

void setSprite(const vel::Ref<vel::GameObject>& layer, const std::vector<vel::Picture>& sprites, int index,
               std::string_view what) {
    const vel::Picture& picture = vel::at(sprites, index, what);
    layer->require<vel::SpriteRenderer>().setSprite(picture);
}

// Layers outside the core set are dressed only where the scene gives them per-doll sprites;
// an empty array means the layer looks the same on every doll.
void setOptional(const vel::Ref<vel::GameObject>& layer, const std::vector<vel::Picture>& sprites, int index,
                 std::string_view what) {
    // A list with any entries is indexed just like the core ones, so it needs one for each doll:
    // index 2 needs at least three sprites.
    if (!layer || sprites.empty()) return;
    setSprite(layer, sprites, index, what);
}

}  // namespace

void girlManager::start() {
    instance = this;
    chnageGirl();
}

void girlManager::onDestroy() {
    // Another manager may have taken over the pointer by now; only the current holder may clear
    // it.
    if (instance == this) instance = nullptr;
}

void girlManager::chnageGirl() {
    auto* prefs = engine().service<vel::Preferences>();
    // Without a store or a saved choice the doll is index 0.
    int i = prefs ? prefs->getInt("girlSelected", 0) : 0;
    setSprite(body, bodySprites, i, "bodySprites");
    setSprite(dressG, dressSprites, i, "dressSprites");
    setSprite(eyeBlink, eyeBlinkSprites, i, "eyeBlinkSprites");
    setSprite(eyeBlink2, eyeBlinkSprites, i, "eyeBlinkSprites");
    setSprite(hairG, hairSprites, i, "hairSprites");
    setSprite(lensG, lensSprite, i, "lensSprite");

    setOptional(face, faceSprites, i, "faceSprites");
    setOptional(lips, lipsSprites, i, "lipsSprites");
    setOptional(wing1, winsgsSprites, i, "winsgsSprites");
    setOptional(wing2, winsgsSprites, i, "winsgsSprites");
    setOptional(rightArm1, rightArmSprites1, i, "rightArmSprites1");
    setOptional(rightArm2, rightArmSprites2, i, "rightArmSprites2");
    setOptional(leftArm1, leftArmSprites1, i, "leftArmSprites1");
    setOptional(leftArm2, leftArmSprites2, i, "leftArmSprites2");
    setOptional(rightLeg1, rightLegSprites1, i, "rightLegSprites1");
    setOptional(rightLeg2, rightLegSprites2, i, "rightLegSprites2");
    setOptional(leftLeg1, leftLegSprites1, i, "leftLegSprites1");
    setOptional(hairBack, hairBackSprites, i, "hairBackSprites");
    setOptional(eyeLids, eyeLidsSprites, i, "eyeLidsSprites");
    setOptional(blinkLids, eyeLidsSprites, i, "eyeLidsSprites");
}

void EyeClose::start() { startSequence("CloseEye"); }

vel::Routine EyeClose::CloseEye() {
    co_await vel::seconds(3.0f);
    closeEye->setActive(true);
    co_await vel::seconds(0.4f);
    closeEye->setActive(false);
    // Starting itself again keeps the blink going; one cycle takes 3.4 s.
    startSequence("CloseEye");
}

// Recorded before update first moves the pupil, since the glide and the clamp both measure from
// it.
void EyeMovement::awake() { StartPos = transform().localPosition(); }

void EyeMovement::update() {
    vel::Transform& t = transform();
    auto* input = engine().system<vel::InputSystem>();
    if (input && input->pointerHeld()) {
        vel::Vec2 world = input->pointerWorld();
        clickPosition = {world.x, world.y, 0};
        vel::Vec3 from = t.position();
        vel::Vec3 delta = clickPosition - from;
        float distance = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
        float step = engine().time().deltaTime;
        // The frame time serves as the distance, so the pupil moves 1 world unit per second: about
        // 0.017 in a frame of 1/60 s. Within one step it lands on the target, which avoids
        // overshooting and a division by zero.
        t.setPosition(distance <= step || distance == 0.0f ? clickPosition : from + delta * (step / distance));
    } else {
        vel::tween::moveLocal(gameObject(), StartPos, 0.5f).ease(vel::Ease::linear).owner(*this);
    }
    vel::Vec3 local = t.localPosition();
    // The move above is in world space, the limit in local space and per axis, so the reach is a
    // square. With a rest x of 0.2, x stays within 0.13 to 0.27.
    x = std::clamp(local.x, StartPos.x - kReach, StartPos.x + kReach);
    y = std::clamp(local.y, StartPos.y - kReach, StartPos.y + kReach);
    t.setLocalPosition({x, y, 0});
}
