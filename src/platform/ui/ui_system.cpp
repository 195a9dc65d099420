#include "platform/ui/ui_system.hpp"

namespace vel {

namespace {

void walk(const GameObject& object, Vec2 world, const GameObject*& hit) {
    if (!object.activeSelf() || object.destroyPending()) return;
    for (const auto& c : object.components()) {
        auto* element = dynamic_cast<const UiElement*>(c.get());
        if (!element || !element->isActiveAndEnabled() || !element->blocksPointer()) continue;
        if (!element->rectWorld().contains(world)) continue;
        bool clipped = false;
        for (const WorldRect& clip : clipRectsFor(object))
            if (!clip.contains(world)) clipped = true;
        if (!clipped) {
            hit = &object;
            break;
        }
    }
    for (std::size_t i = 0; i < object.children().size(); ++i) walk(*object.children()[i], world, hit);
}

template <typename T>
T* liveComponent(GameObject& o) {
    for (const auto& c : o.components())
        if (auto* typed = dynamic_cast<T*>(c.get()); typed && typed->isActiveAndEnabled()) return typed;
    return nullptr;
}

}  // namespace

UiHit uiHitTest(const Engine& engine, Vec2 world) {
    const GameObject* found = nullptr;
    for (const auto& root : engine.roots()) walk(*root, world, found);
    for (const auto& root : engine.keptRoots()) walk(*root, world, found);
    UiHit hit;
    if (!found) return hit;
    hit.element = const_cast<GameObject*>(found);
    bool dragFound = false;
    for (GameObject* o = hit.element; o; o = o->parent()) {
        if (!hit.button) hit.button = liveComponent<Button>(*o);
        if (!dragFound) {
            hit.scrollbar = liveComponent<Scrollbar>(*o);
            if (!hit.scrollbar) hit.scroll = liveComponent<ScrollRect>(*o);
            dragFound = hit.scrollbar || hit.scroll;
        }
    }
    if (hit.button) hit.pressed = &hit.button->gameObject();
    else if (hit.scrollbar) hit.pressed = &hit.scrollbar->gameObject();
    else hit.pressed = hit.element;
    return hit;
}

UiSystem::UiSystem(Engine& engine) : engine_(engine) {
    engine_.forEachObject([this](GameObject& o) {
        if (!o.live()) return;
        for (const auto& c : o.components())
            if (auto* scroll = dynamic_cast<ScrollRect*>(c.get())) addScrollRect(*scroll);
    });
}

void UiSystem::addScrollRect(ScrollRect& scroll) { scrolls_.emplace_back(&scroll); }

void UiSystem::lateUpdate() {
    std::erase_if(scrolls_, [](const Ref<ScrollRect>& s) { return !s; });
    for (auto& ref : scrolls_) {
        ScrollRect* scroll = ref.get();
        if (!scroll || !scroll->isActiveAndEnabled()) continue;
        // References may be re-pointed at run time; linking is cheap.
        scroll->linkScrollbars();
        scroll->syncScrollbars();
    }
}

}  // namespace vel
