/*
 * Moves the large hand between its resting, overview and close-up poses and keeps the index of the
 * nail in work. Other stations reach it through part<NailHand>() and then ask chosenNail() for the
 * nail that chooseNail selected.
 */
#include "stations/nails/nail_hand.hpp"

#include "level/level3.hpp"
#include "platform/core/errors.hpp"
#include "platform/render/sprite.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/tween/tweens.hpp"

namespace velvetina::nails {

STATION_REGISTER(NailHand);

namespace {

constexpr float kPoseTime = 1.3f;

// Move and scale ease in together in local space; the turn runs with the tween defaults.
void pose(level3& level, vel::GameObject& hand, vel::Vec3 at, vel::Vec3 scale, float turn, float turnTime) {
    vel::tween::moveLocal(hand, at, kPoseTime).ease(vel::Ease::easeInCubic).owner(level);
    vel::tween::scale(hand, scale, kPoseTime).ease(vel::Ease::easeInCubic).owner(level);
    vel::tween::rotate(hand, {0, 0, turn}, turnTime).owner(level);
}

}  // namespace

void NailHand::nailHandCome() {
    auto* prefs = level().engine().service<vel::Preferences>();
    // Without a preferences service the doll is 0. An index outside handSkins leaves the hand's
    // present picture as it is.
    const int doll = prefs ? prefs->getInt("girlSelected", 0) : 0;
    if (doll >= 0 && static_cast<std::size_t>(doll) < handSkins.size())
        hand->require<vel::SpriteRenderer>().setSprite(handSkins[static_cast<std::size_t>(doll)]);
    level().table->setActive(true);
    pose(level(), *hand, {-5.42f, -2.35f, 0}, {0.6f, 0.6f, 0}, 0, 0);
}

void NailHand::poseOverview() { pose(level(), *hand, {-5.53f, -3.78f, 0}, {0.7f, 0.7f, 0}, 0, 2.2f); }

void NailHand::poseForNail(int i) {
    // The three pose lists are read with the same index, so each needs an entry for every nail.
    pose(level(), *hand, vel::at(handPos, i, "handPos"), vel::at(handScale, i, "handScale"),
         vel::at(handRot, i, "handRot"), 1.5f);
}

vel::GameObject& NailHand::nail(int i) const { return *vel::at(nails, i, "nails"); }

int NailHand::chooseNail(vel::GameObject& circle) {
    circlesN->setActive(false);
    // The circle is hidden besides its group, so it stays away when the group is shown again. A
    // circle named 3 sets nailCounter to 3 and poses the hand from entry 3 of the pose lists.
    circle.setActive(false);
    nailCounter = vel::parseIndex(circle.name());
    poseForNail(nailCounter);
    return nailCounter;
}

}  // namespace velvetina::nails
