/*
 * Lets a picture from the panel on screen be dragged onto the doll. On a press, Drag3 stores the
 * picture's number in the Accessories station, gives the proxy the slot's name and the picture,
 * switches its collider on and starts the zoom. While the pointer is held, update keeps the proxy
 * under it. A contact with an object of the same name leads to ApplyDress, which finds the picture
 * by slot name and number, so the press has to come first. Release switches the collider off and
 * zooms back out.
 */
#include "stations/hair/accessories.hpp"

#include "level/level3.hpp"
#include "level/sounds_manager.hpp"
#include "level/tool_rows.hpp"
#include "platform/core/errors.hpp"
#include "platform/fx/animator.hpp"
#include "platform/input/input_system.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/sprite.hpp"
#include "platform/tween/tweens.hpp"
#include "platform/ui/widgets.hpp"
#include "shell/motion/motion_behaviours.hpp"
#include "stations/hair/dress_up.hpp"
#include "stations/shared/grid_panels.hpp"

#include <string_view>

namespace velvetina::hair {

STATION_REGISTER(Accessories);

namespace {

// The slot pictures by slot name.
const std::vector<vel::Picture>* slotPictures(const GridPanels& grids, std::string_view slot) {
    if (slot == "bag") return &grids.decSprites1;
    if (slot == "crown") return &grids.decSprites2;
    if (slot == "dress") return &grids.decSprites3;
    if (slot == "earRing") return &grids.decSprites4;
    if (slot == "necklace") return &grids.decSprites5;
    if (slot == "dressH") return &grids.decSprites6;
    if (slot == "shoes") return &grids.decSprites7;
    // An unknown slot name gives null, and ApplyDress then leaves the slot's sprite as it is.
    return nullptr;
}

}  // namespace

DollView viewFor(int gridNumber) {
    return gridNumber == 1 || gridNumber == 3 || gridNumber == 4 ? kCloseUp : kWholeDoll;
}

void Accessories::zoomFor(int gridNumber) {
    DollView view = viewFor(gridNumber);
    vel::GameObject& girl = *CurrentGirl;
    // The move takes half a second and the scaling a full one, so the doll is in place while its
    // size is still changing.
    vel::tween::moveLocal(girl, view.position, 0.5f).ease(vel::Ease::linear).owner(level());
    vel::tween::scale(girl, {view.scale, view.scale, view.scale}, 1.0f).ease(vel::Ease::linear).owner(level());
}

// Panel 0 is not one of the close-up numbers 1, 3 and 4, so viewFor(0) gives kWholeDoll.
void Accessories::zoomOut() { zoomFor(0); }

void Accessories::ApplyDress(vel::GameObject& obj, vel::GameObject& collision) {
    level3& L = level();
    GridPanels& grids = L.part<GridPanels>();
    L.completion->play();
    collision.require<vel::SpriteRenderer>().visible = true;
    // A gentle pop: a wide slot (both earrings) punched much more would leave the ears.
    vel::tween::punchScale(collision, {0.15f, 0.15f, 0}, 0.5f).owner(L);
    if (const auto* pictures = slotPictures(grids, collision.name())) {
        // With decoNUmber 3 and a slot named "shoes", the sprite becomes entry 3 of decSprites7.
        collision.require<vel::SpriteRenderer>().setSprite(vel::at(*pictures, decoNUmber, "accessory"));
    }
    if (collision.name() == "dress") replaceOwnDress(L);
    // A slot's index in decoIems is also the category number DressUp counts, so an accessory
    // dragged on here counts as tried there. A slot that is not in the list marks nothing.
    for (std::size_t k = 0; k < grids.decoIems.size(); ++k)
        if (grids.decoIems[k].get() == &collision) L.part<DressUp>().markTried(static_cast<int>(k));
    next(accessoryDone);  // the photo button
    grids::burstAt(L, grids.applyEffect, collision.transform().position());
    // The proxy's picture goes; its collider stays on until the finger is lifted.
    if (auto* sprite = obj.getComponent<vel::SpriteRenderer>()) sprite->visible = false;
    if (auto* image = obj.getComponent<vel::Image>()) image->setEnabled(false);
}

}  // namespace velvetina::hair

namespace {

using velvetina::hair::Accessories;

// Whether the running level drags accessories (zooms the doll, applies on contact).
bool inDragScene(const vel::Behaviour&) {
    // With no level running the answer is false, so contacts are ignored instead of reaching for a
    // station.
    level3* level = level3::Instance();
    return level && level->script().flag("accessoryDrag");
}

// Null when no level is running. A press insists on the station through vel::need, while a release
// just skips the zoom.
Accessories* accessories() {
    level3* level = level3::Instance();
    return level ? &level->part<Accessories>() : nullptr;
}

velvetina::GridPanels* grids() {
    level3* level = level3::Instance();
    return level ? &level->part<velvetina::GridPanels>() : nullptr;
}

// The proxy's picture: its sprite, and its UI image when it has one (so it shows above the panel).
void showProxy(vel::GameObject& proxy, bool shown, const vel::Picture* picture = nullptr) {
    // The image and the sprite are each handled if present. Without a picture argument the old
    // picture stays, as on release.
    if (auto* image = proxy.getComponent<vel::Image>()) {
        image->setEnabled(shown);
        if (picture) image->setSprite(*picture);
    }
    if (auto* sprite = proxy.getComponent<vel::SpriteRenderer>()) {
        sprite->visible = shown;
        if (picture) sprite->setSprite(*picture);
    }
}

}  // namespace

// Gives the glide a target before the first press; onPointerDown takes the position afresh.
void Drag3::start() { startPos = gameObject().transform().localPosition(); }

void Drag3::setScrolling(bool on) {
    if (auto* g = grids(); g && g->CurrentGrid) g->CurrentGrid->setVertical(on);
}

void Drag3::update() {
    vel::Transform& t = gameObject().transform();
    if (isDone) {
        vel::Vec3 at = t.localPosition();
        vel::Vec3 to = startPos - at;
        float step = kGlideSpeed * engine().time().deltaTime;
        // At 700 units per second and a frame of 0.02 s the step is 14: from 100 units away the
        // object moves 14, and from 14 or less it lands exactly on startPos. That landing lets the
        // comparison below end the glide, and it keeps a zero length out of the division.
        t.setLocalPosition(to.length() <= step ? startPos : at + to * (step / to.length()));
        if (t.localPosition() == startPos) isDone = false;
    }
    auto* input = engine().system<vel::InputSystem>();
    if (!input || !dragged) return;
    if (input->pointerHeld()) {
        vel::Vec2 p = input->pointerWorld();
        // The proxy is moved here and not in onPointerDrag, so it follows the finger even when
        // isStop keeps the picture itself in place.
        dragged->transform().setPosition({p.x, p.y, 0});
    }
    // The release is also polled here, apart from onPointerUp, and acts on a proxy tagged "dummy".
    if (input->pointerReleased() && dragged->compareTag("dummy")) {
        dragged->require<vel::BoxCollider>().setEnabled(false);
        if (inDragScene(*this)) setScrolling(true);
    }
}

void Drag3::onPointerDown() {
    isDone = false;
    startPos = gameObject().transform().localPosition();
    vel::guarded(this, "pick-up sound", [] {
        if (auto* bank = SoundsManagerr::Instance()) bank->PickSound->play();
    });
    // Anything not tagged "tool", or without a proxy, is done here: it has its start position and
    // the sound, and no accessory is chosen.
    if (!gameObject().compareTag("tool") || !dragged) return;
    Accessories& station = vel::need(accessories(), "the level controller");
    station.decoNUmber = vel::parseIndex(gameObject().name());
    vel::GameObject& proxy = *dragged;
    // onContactBegin compares this name with that of the object touched, so it decides which slot
    // takes the picture.
    proxy.setName(vel::need(gameObject().parent(), "parent of the picture").name());
    const vel::Picture& picture = gameObject().require<vel::Image>().picture;
    showProxy(proxy, true, &picture);
    // Otherwise the panel could scroll under the finger that is dragging the proxy.
    setScrolling(false);
    // Switched on after the number and the name are set, because a contact uses both.
    proxy.require<vel::BoxCollider>().setEnabled(true);
    if (inDragScene(*this)) station.zoomFor(vel::need(grids(), "the grid panels").GridNumber);
}

void Drag3::onPointerDrag() {
    isDone = false;
    if (isStop) return;
    auto* input = engine().system<vel::InputSystem>();
    if (!input) return;
    vel::Vec2 p = input->pointerWorld();
    vel::Transform& t = gameObject().transform();
    t.setPosition({p.x, p.y, t.position().z});
    // An animation, pulse or turn could work against the drag, so each one present is switched
    // off; nothing in this class switches it on again.
    if (auto* animator = gameObject().getComponent<vel::Animator>()) {
        animator->stop();
        animator->setEnabled(false);
    }
    if (auto* pulse = gameObject().getComponent<ScaleHelper2>()) pulse->setEnabled(false);
    if (auto* turn = gameObject().getComponent<RotateHelper>()) turn->setEnabled(false);
}

void Drag3::onPointerUp() {
    // With isStop set the object has not been dragged, so there is nothing to glide back from.
    if (!isStop) isDone = true;
    if (gameObject().compareTag("tool")) {
        setScrolling(true);
        if (dragged) {
            dragged->require<vel::BoxCollider>().setEnabled(false);
            showProxy(*dragged, false);
        }
    }
    // Always back to the whole doll, in every scene.
    if (Accessories* station = accessories()) station->zoomOut();
}

void Drag3::onContactBegin(vel::Collider& other) {
    vel::GameObject& self = gameObject();
    // A proxy named "crown" passes over the slot "shoes" and is accepted by the slot "crown".
    if (self.name() != other.gameObject().name() || !inDragScene(*this)) return;
    vel::need(accessories(), "the level controller").ApplyDress(self, other.gameObject());
}

namespace velvetina::hair {
namespace {

// A picture goes onto the doll's slot named like its panel's content.
const ToolRows kAccessoryRows{
    drop{tag("tool"), [](const vel::GameObject& piece) { return piece.parent() ? piece.parent()->name() : std::string(); }},
};
// Defined after the rows because objects in one source file are initialised in order of
// definition, and the registration needs a finished table.
const ToolRowsRegistration kAccessoryRowsRegistration{kAccessoryRows};

}  // namespace
}  // namespace velvetina::hair
