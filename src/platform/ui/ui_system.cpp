/*
 * Finds the UI element under a world point and what reacts to a press there, and keeps scroll bars
 * matched to their content. A hit tester gathers its targets once, searches them from the top
 * down, then climbs from the one found to its handlers. The system holds references to scroll
 * views, some found at its construction and others handed in as they go live, and syncs their bars
 * each frame.
 */
#include "platform/ui/ui_system.hpp"

namespace vel {

namespace {

// Every UI element that takes the pointer, in scene order. Inactive and destroyed subtrees are
// left out whole, so an element reached here is active when its own flag is on.
void gather(const GameObject& object, std::vector<UiHitTester::Target>& out) {
    if (!object.activeSelf() || object.destroyPending()) return;
    if (object.getComponent<UiElement>()) {  // most objects have none: no cast of each component
        for (const auto& c : object.components()) {
            auto* element = dynamic_cast<const UiElement*>(c.get());
            if (element && element->enabled() && element->blocksPointer()) out.push_back({&object, element->rectWorld()});
        }
    }
    for (std::size_t i = 0; i < object.children().size(); ++i) gather(*object.children()[i], out);
}

template <typename T>
T* liveComponent(GameObject& o) {
    // A disabled component is passed over, so a handler further up can still answer.
    for (const auto& c : o.components())
        if (auto* typed = dynamic_cast<T*>(c.get()); typed && typed->isActiveAndEnabled()) return typed;
    return nullptr;
}

}  // namespace

UiHitTester::UiHitTester(const Engine& engine) {
    for (const auto& root : engine.roots()) gather(*root, targets_);
    // Kept roots go last, so their elements lie over those of the other roots.
    for (const auto& root : engine.keptRoots()) gather(*root, targets_);
    clips_.resize(targets_.size());
    clipsKnown_.resize(targets_.size());
}

bool UiHitTester::clipped(std::size_t target, Vec2 world) const {
    // Clips depend on the target and not on the point, so later hits reuse them.
    if (!clipsKnown_[target]) {
        clips_[target] = clipRectsFor(*targets_[target].object);
        clipsKnown_[target] = true;
    }
    for (const WorldRect& clip : clips_[target])
        if (!clip.contains(world)) return true;
    return false;
}

UiHit uiHitTest(const Engine& engine, Vec2 world) { return UiHitTester(engine).hit(world); }

UiHit UiHitTester::hit(Vec2 world) const {
    const GameObject* found = nullptr;
    // Backwards, so the first match is the topmost. A target scrolled out of its clip is passed
    // over and the one beneath can still win.
    for (std::size_t i = targets_.size(); i-- > 0;) {
        if (targets_[i].rect.contains(world) && !clipped(i, world)) {
            found = targets_[i].object;
            break;
        }
    }
    UiHit hit;
    if (!found) return hit;
    hit.element = const_cast<GameObject*>(found);
    bool dragFound = false;
    // Button and drag handler are sought separately: a press on a button inside a scroll view
    // yields both. The nearest bar or view ends the drag search.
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
        // An inactive view stays in the list and is synced again once active.
        if (!scroll || !scroll->isActiveAndEnabled()) continue;
        // References may be re-pointed at run time; linking is cheap.
        scroll->linkScrollbars();
        scroll->syncScrollbars();
    }
}

}  // namespace vel
