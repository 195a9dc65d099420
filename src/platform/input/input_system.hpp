#pragma once
// The primary pointer (mouse button 1 or the first finger), the back key and quit.
//
// The platform event pump feeds events between frames (feedPointerDown/Move/Up, feedBack,
// feedQuit; see sdl_input.hpp); beginFrame latches them into this frame's state, and
// pointerPhase routes the pointer:
// - A press is hit-tested against UI first (uiHitTest). A UI element under the pointer takes
//   the press (it becomes lastPressedUi()); its Button shows its held look and clicks on a
//   release over it; its scroll view or scroll bar follows the drag (a drag past
//   kDragThreshold units cancels the click). Colliders under a UI element get the press only
//   if they belong to the pressed element or an object between it and the element that took
//   the press (a draggable UI picture with a collider of its own).
// - Otherwise the press goes to the topmost live collider under the pointer whose object has a
//   live behaviour deriving from PointerHandler; colliders of other objects do not block.
//   Topmost = drawn last: higher SpriteRenderer sortingOrder on the collider's object (0
//   without one), then lower world z (nearer the camera), then later in scene order.
// - The object that took the press gets onPointerDrag every later frame while the pointer is
//   held and onPointerUp on release, even if the pointer has left it or its collider was
//   disabled meanwhile; a destroyed object gets nothing more.
// Events are latched per frame: a press and a release fed before the same frame both happen in
// it (press first).

#include "platform/core/engine.hpp"
#include "platform/input/input_script.hpp"
#include "platform/render/overlay.hpp"

#include <optional>
#include <vector>

namespace vel {

class Button;
class ScrollRect;
class Scrollbar;

class InputSystem : public EngineSystem {
public:
    static constexpr float kCameraHeight = 10.8f;   // world units shown top to bottom
    static constexpr float kDragThreshold = 0.1f;   // world units before a press becomes a drag

    explicit InputSystem(Engine& engine);

    // Feeding (window pixels, origin top left).
    void feedPointerDown(Vec2 screen);
    void feedPointerMove(Vec2 screen);
    void feedPointerUp(Vec2 screen);
    void feedPointerUp();  // where the pointer is
    void feedBack();
    void feedQuit();

    // Window size and the rectangle the camera's picture fills (letterbox), from the renderer.
    void setViewport(Vec2 windowSize, ScreenRect viewport);
    Vec2 windowSize() const { return windowSize_; }
    ScreenRect viewport() const { return viewport_; }
    Vec2 screenToWorld(Vec2 screen) const;
    Vec2 worldToScreen(Vec2 world) const;

    // This frame's pointer state.
    bool pointerPressed() const { return pressed_; }    // went down this frame
    bool pointerHeld() const { return held_; }
    bool pointerReleased() const { return released_; }  // went up this frame
    Vec2 pointerScreen() const { return screen_; }
    Vec2 pointerWorld() const { return screenToWorld(screen_); }
    bool backPressed() const { return back_; }
    bool quitRequested() const { return quit_; }

    // The UI element that took the last press (nullptr if the last press hit no UI element).
    GameObject* lastPressedUi() const { return lastPressedUi_.get(); }
    // The object whose collider took the press while the pointer is held (else nullptr).
    GameObject* pressedObject() const { return pressedObject_.get(); }

    PointerScript& script() { return script_; }

    void beginFrame() override;
    void pointerPhase() override;
    void sceneUnloading() override;

private:
    enum class Kind { down, move, up, back };
    struct Event {
        Kind kind;
        Vec2 screen;
    };
    void routePress(Vec2 world);
    void routeDrag();
    void routeRelease(Vec2 world);
    void releaseUi();
    GameObject* pickCollider(Vec2 world, const std::vector<GameObject*>* allowed);
    template <typename F>
    void toHandlers(GameObject& object, const char* what, F&& call);

    Engine& engine_;
    PointerScript script_;
    std::vector<Event> queue_;
    Vec2 windowSize_{1920, 1080};
    ScreenRect viewport_{0, 0, 1920, 1080};

    bool pressed_ = false, held_ = false, released_ = false, back_ = false, quit_ = false;
    Vec2 screen_{};
    // Where this frame's press went down, where the press held from earlier frames came up, and
    // where this frame's own press came up: a lift and a new tap in one frame are two presses.
    Vec2 pressScreen_{};
    std::optional<Vec2> earlierPressUp_, framePressUp_;

    Ref<GameObject> lastPressedUi_;
    Ref<GameObject> pressedObject_;
    Ref<Button> heldButton_;
    Ref<ScrollRect> dragScroll_;
    Ref<Scrollbar> dragBar_;
    Vec2 pressWorld_{};
    bool dragging_ = false;     // moved past the threshold since the press
    bool clickCancelled_ = false;
};

}  // namespace vel
