#pragma once
// Keeps scroll bars in step with their scroll views every frame and hit-tests UI elements
// for the pointer.

#include "platform/core/engine.hpp"
#include "platform/ui/widgets.hpp"

#include <vector>

namespace vel {

// What a press at a world point lands on. `element` is the topmost UI raycast target under
// the point (last in scene order, inside every clip rectangle of its scroll views); the
// handlers are found from it upwards through its ancestors, as events bubble.
struct UiHit {
    GameObject* element = nullptr;
    Button* button = nullptr;        // nearest Button: held look, click on release
    Scrollbar* scrollbar = nullptr;  // nearest drag handler, when it is a scroll bar
    ScrollRect* scroll = nullptr;    // nearest drag handler, when it is a scroll view
    GameObject* pressed = nullptr;   // the element that takes the press: button, bar, or element
    explicit operator bool() const { return element != nullptr; }
};

UiHit uiHitTest(const Engine& engine, Vec2 world);

// The pointer targets of the scene as it stands, gathered once for many hit tests in a row
// (each answers as uiHitTest would). Good only while nothing in the scene changes.
class UiHitTester {
public:
    explicit UiHitTester(const Engine& engine);
    UiHit hit(Vec2 world) const;

    struct Target {
        const GameObject* object;
        WorldRect rect;
    };

private:
    bool clipped(std::size_t target, Vec2 world) const;

    std::vector<Target> targets_;  // scene order: the last one under a point is on top
    mutable std::vector<std::vector<WorldRect>> clips_;  // per target, worked out when first needed
    mutable std::vector<bool> clipsKnown_;
};

class UiSystem : public EngineSystem {
public:
    explicit UiSystem(Engine& engine);
    void lateUpdate() override;
    void addScrollRect(ScrollRect& scroll);

private:
    Engine& engine_;
    std::vector<Ref<ScrollRect>> scrolls_;
};

}  // namespace vel
