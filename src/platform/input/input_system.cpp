#include "platform/input/input_system.hpp"

#include "platform/input/pointer_handler.hpp"
#include "platform/physics/physics_system.hpp"
#include "platform/render/sprite.hpp"
#include "platform/ui/ui_system.hpp"

#include <algorithm>
#include <unordered_map>

namespace vel {

InputSystem::InputSystem(Engine& engine) : engine_(engine) {}

// Feeding ---------------------------------------------------------------------------------

void InputSystem::feedPointerDown(Vec2 screen) { queue_.push_back({Kind::down, screen}); }
void InputSystem::feedPointerMove(Vec2 screen) { queue_.push_back({Kind::move, screen}); }
void InputSystem::feedPointerUp(Vec2 screen) { queue_.push_back({Kind::up, screen}); }
void InputSystem::feedPointerUp() {
    Vec2 at = queue_.empty() ? screen_ : queue_.back().screen;
    queue_.push_back({Kind::up, at});
}
void InputSystem::feedBack() { queue_.push_back({Kind::back, screen_}); }
void InputSystem::feedQuit() {
    quit_ = true;
    engine_.requestQuit();
}

void InputSystem::setViewport(Vec2 windowSize, ScreenRect viewport) {
    windowSize_ = windowSize;
    if (viewport.w > 0 && viewport.h > 0) viewport_ = viewport;
}

// The camera: kCameraHeight world units across the viewport's height, centred on (0, 0);
// its width follows the viewport's shape. Screen y grows downwards.
Vec2 InputSystem::screenToWorld(Vec2 screen) const {
    float unitsPerPixel = kCameraHeight / viewport_.h;
    return {(screen.x - (viewport_.x + viewport_.w * 0.5f)) * unitsPerPixel,
            -(screen.y - (viewport_.y + viewport_.h * 0.5f)) * unitsPerPixel};
}

Vec2 InputSystem::worldToScreen(Vec2 world) const {
    float pixelsPerUnit = viewport_.h / kCameraHeight;
    return {viewport_.x + viewport_.w * 0.5f + world.x * pixelsPerUnit,
            viewport_.y + viewport_.h * 0.5f - world.y * pixelsPerUnit};
}

// Frame -----------------------------------------------------------------------------------

void InputSystem::beginFrame() {
    script_.playNext(*this);
    pressed_ = released_ = back_ = false;
    earlierPressUp_.reset();
    framePressUp_.reset();
    std::size_t used = 0;
    for (; used < queue_.size(); ++used) {
        const Event& e = queue_[used];
        if (e.kind == Kind::down && framePressUp_) break;  // one new press a frame: the next tap waits
        switch (e.kind) {
            case Kind::down:
                screen_ = e.screen;
                if (!held_) {
                    held_ = pressed_ = true;
                    pressScreen_ = e.screen;
                }
                break;
            case Kind::move: screen_ = e.screen; break;
            case Kind::up:
                screen_ = e.screen;
                if (held_) {
                    held_ = false;
                    released_ = true;
                    (pressed_ ? framePressUp_ : earlierPressUp_) = e.screen;
                }
                break;
            case Kind::back: back_ = true; break;
        }
    }
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(used));
}

void InputSystem::pointerPhase() {
    if (earlierPressUp_) routeRelease(screenToWorld(*earlierPressUp_));
    if (pressed_) routePress(screenToWorld(pressScreen_));
    if (held_ && !pressed_) routeDrag();
    if (framePressUp_) routeRelease(screenToWorld(*framePressUp_));
}

void InputSystem::sceneUnloading() {
    queue_.clear();  // a tap still waiting was meant for the old scene
    releaseUi();
    pressedObject_.reset(nullptr);
    lastPressedUi_.reset(nullptr);
}

template <typename F>
void InputSystem::toHandlers(GameObject& object, const char* what, F&& call) {
    if (object.destroyPending()) return;
    for (std::size_t i = 0; i < object.components().size(); ++i) {
        auto* behaviour = dynamic_cast<Behaviour*>(object.components()[i].get());
        if (!behaviour || !behaviour->liveState()) continue;
        if (auto* handler = dynamic_cast<PointerHandler*>(behaviour))
            guarded(behaviour, what, [&] { call(*handler); });
    }
}

namespace {

bool hasLiveHandler(const GameObject& object) {
    for (const auto& c : object.components()) {
        auto* behaviour = dynamic_cast<const Behaviour*>(c.get());
        if (behaviour && behaviour->liveState() && dynamic_cast<const PointerHandler*>(behaviour)) return true;
    }
    return false;
}

int sortingOrderOf(const GameObject& object) {
    const auto* sprite = object.getComponent<SpriteRenderer>();
    return sprite ? sprite->sortingOrder : 0;
}

}  // namespace

GameObject* InputSystem::pickCollider(Vec2 world, const std::vector<GameObject*>* allowed) {
    auto* physics = engine_.system<PhysicsSystem>();
    if (!physics) return nullptr;
    std::vector<GameObject*> candidates;
    for (Collider* c : physics->collidersAt(world)) {
        GameObject* o = &c->gameObject();
        if (o->destroyPending() || !hasLiveHandler(*o)) continue;
        if (allowed && std::find(allowed->begin(), allowed->end(), o) == allowed->end()) continue;
        if (std::find(candidates.begin(), candidates.end(), o) == candidates.end()) candidates.push_back(o);
    }
    if (candidates.size() <= 1) return candidates.empty() ? nullptr : candidates.front();

    // Topmost = drawn last: higher sorting order, then lower world z, then later in scene order.
    std::unordered_map<const GameObject*, int> sceneOrder;
    int index = 0;
    engine_.forEachObject([&](GameObject& o) {
        if (std::find(candidates.begin(), candidates.end(), &o) != candidates.end()) sceneOrder[&o] = index;
        ++index;
    });
    auto drawnBefore = [&](const GameObject* a, const GameObject* b) {
        int sa = sortingOrderOf(*a), sb = sortingOrderOf(*b);
        if (sa != sb) return sa < sb;
        float za = a->transform().worldZ(), zb = b->transform().worldZ();
        if (za != zb) return za > zb;
        return sceneOrder[a] < sceneOrder[b];
    };
    return *std::max_element(candidates.begin(), candidates.end(), drawnBefore);
}

void InputSystem::routePress(Vec2 world) {
    releaseUi();
    pressWorld_ = world;
    dragging_ = false;
    clickCancelled_ = false;

    std::vector<GameObject*> allowed;
    UiHit hit = uiHitTest(engine_, world);
    if (hit) {
        lastPressedUi_.reset(hit.pressed);
        if (hit.button) {
            heldButton_.reset(hit.button);
            hit.button->setHeld(true);
        }
        if (hit.scroll) {
            dragScroll_.reset(hit.scroll);
            hit.scroll->beginDrag(world);
        }
        if (hit.scrollbar) {
            dragBar_.reset(hit.scrollbar);
            hit.scrollbar->beginDrag(world);
        }
        // The pressed element and the objects up to the one that took the press.
        for (GameObject* o = hit.element; o; o = o->parent()) {
            allowed.push_back(o);
            if (o == hit.pressed) break;
        }
        if (allowed.back() != hit.pressed) allowed.assign(1, hit.element);
    } else {
        lastPressedUi_.reset(nullptr);
    }

    GameObject* target = pickCollider(world, hit ? &allowed : nullptr);
    pressedObject_.reset(target);
    if (target) toHandlers(*target, "onPointerDown", [](PointerHandler& h) { h.onPointerDown(); });
}

void InputSystem::routeDrag() {
    Vec2 world = pointerWorld();
    if (!dragging_ && (world - pressWorld_).length() > kDragThreshold) {
        // A scroll view or scroll bar takes over from the press point (the content stays under
        // the finger); the press no longer clicks.
        dragging_ = true;
        if (dragScroll_ || dragBar_) clickCancelled_ = true;
    }
    if (dragging_) {
        if (ScrollRect* scroll = dragScroll_.get()) scroll->dragTo(world);
        if (Scrollbar* bar = dragBar_.get()) bar->dragTo(world);
    }
    if (Button* button = heldButton_.get())
        button->setHeld(!clickCancelled_ && button->rectWorld().contains(world));

    if (GameObject* target = pressedObject_.get())
        toHandlers(*target, "onPointerDrag", [](PointerHandler& h) { h.onPointerDrag(); });
}

void InputSystem::routeRelease(Vec2 world) {
    if (dragging_) {
        if (ScrollRect* scroll = dragScroll_.get()) scroll->dragTo(world);
        if (Scrollbar* bar = dragBar_.get()) bar->dragTo(world);
    }
    Button* button = heldButton_.get();
    bool click = button && !clickCancelled_ && button->isActiveAndEnabled() && button->rectWorld().contains(world);
    releaseUi();
    if (click) button->click();

    if (GameObject* target = pressedObject_.get())
        toHandlers(*target, "onPointerUp", [](PointerHandler& h) { h.onPointerUp(); });
    pressedObject_.reset(nullptr);
}

void InputSystem::releaseUi() {
    if (Button* button = heldButton_.get()) button->setHeld(false);
    heldButton_.reset(nullptr);
    dragScroll_.reset(nullptr);
    dragBar_.reset(nullptr);
}

}  // namespace vel
