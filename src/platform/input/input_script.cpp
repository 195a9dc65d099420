#include "platform/input/input_script.hpp"

#include "platform/input/input_system.hpp"
#include "platform/ui/widgets.hpp"

namespace vel {

PointerScript& PointerScript::press(Vec2 world) {
    actions_.push_back({Kind::down, world, {}});
    last_ = world;
    return *this;
}

PointerScript& PointerScript::moveTo(Vec2 world) {
    actions_.push_back({Kind::move, world, {}});
    last_ = world;
    return *this;
}

PointerScript& PointerScript::dragTo(Vec2 world, int frames) {
    frames = std::max(frames, 1);
    Vec2 from = last_;
    for (int i = 1; i <= frames; ++i) moveTo(from + (world - from) * (static_cast<float>(i) / frames));
    return *this;
}

PointerScript& PointerScript::dragAlong(const std::vector<Vec2>& points) {
    for (Vec2 p : points) moveTo(p);
    return *this;
}

PointerScript& PointerScript::hold(int frames) {
    for (int i = 0; i < frames; ++i) actions_.push_back({Kind::none, {}, {}});
    return *this;
}

PointerScript& PointerScript::release() {
    actions_.push_back({Kind::up, last_, {}});
    return *this;
}

PointerScript& PointerScript::tap(Vec2 world) { return press(world).release(); }

PointerScript& PointerScript::pressUi(GameObject& element) {
    actions_.push_back({Kind::downOnUi, {}, Ref<GameObject>(element)});
    actions_.push_back({Kind::up, {}, Ref<GameObject>(element)});
    return *this;
}

PointerScript& PointerScript::back() {
    actions_.push_back({Kind::back, {}, {}});
    return *this;
}

void PointerScript::playNext(InputSystem& input) {
    if (actions_.empty()) return;
    Action action = std::move(actions_.front());
    actions_.pop_front();
    switch (action.kind) {
        case Kind::down: input.feedPointerDown(input.worldToScreen(action.world)); break;
        case Kind::move: input.feedPointerMove(input.worldToScreen(action.world)); break;
        case Kind::up:
            // The release of a UI press happens where that press went down.
            input.feedPointerUp(input.worldToScreen(action.element ? lastPlayed_ : action.world));
            break;
        case Kind::back: input.feedBack(); break;
        case Kind::none: break;
        case Kind::downOnUi: {
            GameObject* element = action.element.get();
            if (!element) break;  // gone; the release that follows finds the pointer up
            Vec2 centre = element->transform().position().xy();
            if (const auto* ui = element->getComponent<UiElement>()) centre = ui->rectWorld().center();
            lastPlayed_ = centre;
            input.feedPointerDown(input.worldToScreen(centre));
            return;
        }
    }
    if (action.kind == Kind::down || action.kind == Kind::move) lastPlayed_ = action.world;
}

}  // namespace vel
