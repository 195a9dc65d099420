/*
 * Decides from the current screen what can be pressed or dragged. Both reach tests take the centre
 * of the element's rectangle, check it against the 16:9 design screen, and refuse anything that is
 * moving. findDrop builds on the picture test: it walks the drop rows, then the scene's objects,
 * and pairs the first draggable picture with its place.
 */
#include "level/reach.hpp"

#include "level/tool_rows.hpp"
#include "level/tool_use.hpp"
#include "platform/input/input_system.hpp"
#include "platform/physics/collider.hpp"
#include "platform/tween/tweens.hpp"
#include "platform/ui/ui_system.hpp"

#include <cmath>
#include <optional>

namespace velvetina {

bool withinReach(vel::Engine& engine, const vel::Button& button) {
    const vel::GameObject& o = button.gameObject();
    const vel::Vec2 at = button.rectWorld().center();
    const float halfHeight = vel::InputSystem::kCameraHeight / 2;
    // The screen is centred on the origin, and its half width follows from the height: a half
    // height of 9 would give 9 * 16 / 9 = 16.
    if (std::abs(at.x) > halfHeight * 16 / 9 || std::abs(at.y) > halfHeight) return false;
    for (const vel::WorldRect& clip : vel::clipRectsFor(o))
        if (!clip.contains(at)) return false;
    const vel::TweenSystem& tweens = vel::tweens(engine);
    // A tween on a parent carries the button along, so the whole chain up to the root is checked.
    for (const vel::GameObject* p = &o; p; p = p->parent())
        if (tweens.isTweening(*p)) return false;
    return true;
}

bool pictureWithinReach(vel::Engine& engine, const vel::UiHitTester& screen, vel::GameObject& picture) {
    auto* image = picture.getComponent<vel::Image>();
    if (!image) return false;
    const vel::Vec2 at = image->rectWorld().center();
    const float halfHeight = vel::InputSystem::kCameraHeight / 2;
    if (std::abs(at.x) > halfHeight * 16 / 9 || std::abs(at.y) > halfHeight) return false;
    // Only the topmost element at the centre counts, so a picture covered there by another one is
    // refused.
    if (screen.hit(at).element != &picture) return false;
    const vel::TweenSystem& tweens = vel::tweens(engine);
    for (const vel::GameObject* p = &picture; p; p = p->parent())
        if (tweens.isTweening(*p)) return false;
    return true;
}

vel::Vec2 colliderCentre(const vel::GameObject& place) {
    // The offset is in the object's own space, so it goes through the transform. The first enabled
    // collider wins; without one the object's position serves.
    for (auto& c : place.components())
        if (auto* collider = dynamic_cast<vel::Collider*>(c.get()); collider && collider->enabled())
            return place.transform().transformPoint(collider->offset).xy();
    return place.transform().position().xy();
}

bool findDrop(vel::Engine& engine, const std::function<bool(const vel::GameObject&)>& skip, vel::GameObject*& piece,
              vel::GameObject*& place) {
    piece = place = nullptr;
    std::optional<vel::UiHitTester> screen;  // gathered once a piece is a candidate
    ToolRowRegistry::global().forEachDrop([&](const DropRow& row) {
        engine.forEachObject([&](vel::GameObject& o) {
            // The walk over the objects goes on after a find, so this test on piece keeps the
            // first one.
            if (piece || !row.piece.matches(o) || !colliderOn(o) || skip(o)) return;
            if (!screen) screen.emplace(engine);
            if (!pictureWithinReach(engine, *screen, o)) return;
            const std::string name = row.target(o);
            vel::GameObject* found = nullptr;
            engine.forEachObject([&](vel::GameObject& t) {
                // A place must not match the row's own piece pattern, so another draggable picture
                // with the target's name is not taken for it.
                if (!found && &t != &o && t.name() == name && colliderOn(t) && !row.piece.matches(t)) found = &t;
            });
            // A piece without a usable place is passed over and the search goes on with the next
            // object.
            if (!found) return;
            piece = &o;
            place = found;
        });
        return piece == nullptr;
    });
    return piece != nullptr;
}

}  // namespace velvetina
