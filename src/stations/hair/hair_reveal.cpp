/*
 * Carries a reveal of new hair from its start to its finish. armPatches readies the patches that
 * match the new picture, revealStep opens one for each touch, and once that returns true the
 * caller runs finishReveal, which commits the new hair to lowerStyle. The group armed last is kept
 * in HairShared, so the patch count and the twinkle both refer to it.
 */
#include "stations/hair/hair_reveal.hpp"

#include "level/drag_tool.hpp"
#include "level/scene_pieces.hpp"
#include "platform/render/sprite.hpp"
#include "stations/shared/grid_panels.hpp"
#include "stations/shared/tool_helpers.hpp"

#include <string_view>

namespace velvetina::hair {

STATION_REGISTER(HairShared);

namespace {

constexpr std::string_view kTwinkle = "twinkleUnpaintedHair";

std::string_view fileStem(std::string_view path) {
    if (std::size_t slash = path.rfind('/'); slash != std::string_view::npos) path.remove_prefix(slash + 1);
    return path.substr(0, path.find('.'));
}

}  // namespace

void armPatches(HairShared& hair, const vel::Picture& picture) {
    vel::GameObject& laid = piece(*hair.hairMask, fileStem(picture.path));
    // Every group is cleared, not just the last one, so a reveal dropped halfway leaves no patches
    // behind when another picture is armed.
    closePatches(hair);
    for (auto& group : hair.hairMask->children()) group->setActive(group.get() == &laid);
    grids::armPatches(laid);
    hair.armedPatches = &laid;
    level3& L = hair.level();
    // The twinkle of the previous reveal ends first, since it was started for the group armed
    // then.
    L.stopSequence(kTwinkle);
    L.startSequence(grids::twinkleUnpainted(hair.armedPatches, hair.sparkParticle), kTwinkle);
}

void closePatches(HairShared& hair) {
    for (auto& group : hair.hairMask->children()) grids::clearPatches(*group);
}

void openPatch(vel::GameObject& patch) { grids::paintPatch(patch); }

int patchCount(const HairShared& hair) {
    return hair.armedPatches ? static_cast<int>(hair.armedPatches->childCount()) : 0;
}

bool revealStep(HairShared& hair, vel::GameObject& patch) {
    level3& L = hair.level();
    L.salon().countTouch();
    openPatch(patch);
    L.salon().showMeter();
    const int n = patchCount(hair);
    // Each patch adds an equal share: with 10 patches fillValue grows by 0.1 a touch, and the
    // reveal is complete at a count of 9, with fillValue near 0.9.
    L.fillValue += 1.0f / static_cast<float>(n);
    L.statusSlider->setValue(L.fillValue);
    return L.salon().MaskCounter() >= n - 1;
}

void finishReveal(HairShared& hair, vel::GameObject& tool) {
    setBoxCollider(tool, false);
    tool.require<level3DragTool>().isStop = true;
    setSensor(tool, false);
    closePatches(hair);
    commitHair(hair);
}

void commitHair(HairShared& hair) {
    vel::GameObject& lower = *hair.lowerStyle;
    vel::GameObject& upper = *hair.upperStyle;
    lower.setActive(true);
    showHair(hair, upper.require<vel::SpriteRenderer>().sprite);
    // The place comes along with the picture because each style is laid at its own position.
    lower.transform().setLocalPosition(upper.transform().localPosition());
    lower.transform().setLocalScale(upper.transform().localScale());
    upper.setActive(false);
}

void showHair(HairShared& hair, const vel::Picture& picture) {
    vel::GameObject& lower = *hair.lowerStyle;
    lower.require<vel::SpriteRenderer>().sprite = picture;
    if (auto* mask = lower.getComponent<vel::SpriteMask>()) mask->sprite = vel::Picture{picture.path, {}};
}

vel::Picture inHairColour(const HairShared& hair, vel::Picture picture) {
    if (hair.hairColour) picture.recolor = *hair.hairColour;
    return picture;
}

vel::Picture currentHairIn(const HairShared& hair, std::optional<vel::Color> colour) {
    return {hair.lowerStyle->require<vel::SpriteRenderer>().sprite.path, colour};
}

void growAmongSiblings(vel::GameObject& button, vel::Vec3 grown) {
    if (vel::GameObject* parent = button.parent()) {
        // The loop also resets the button itself, so its own growth has to follow.
        for (auto& sibling : parent->children()) sibling->transform().setLocalScale({1, 1, 0});
    }
    button.transform().setLocalScale(grown);
}

void ringOn(level3& level, vel::GameObject& button) {
    vel::GameObject& ring = *level.circle2;
    ring.setActive(true);
    ring.setParent(&button);
    // Place and scale are set after the change of parent, so they hold whatever button the ring
    // hung on before.
    ring.transform().setPosition(button.transform().position());
    ring.transform().setLocalScale({0.08f, 0.08f, 0});
}

void resetCount(level3& level) {
    level.salon().restartCount();
    level.salon().resetAndHideMeter();
}

}  // namespace velvetina::hair
