#pragma once
// UI widgets in world space. Every element has a rectangle: `size` in world units (100 design
// pixels each) in its object's local space, centred on the object's origin, mapped by the
// object's world transform (rectWorld()).
//
// For the renderer:
// - UI elements draw in scene order (depth first, later on top); the pointer hit test assumes
//   the same order.
// - Image: draw `picture` fitted to rectWorld(), tinted drawColor(), scaled by drawScale()
//   about the rect centre (the pressed look of a Button on the same object).
// - Text: `text` at `fontSize` design pixels, `color`, aligned by `alignment` in rectWorld().
// - Slider: `background` over rectWorld(); `fill` over fillRectWorld() (fillFraction() of the
//   width, from the left).
// - Scrollbar: `track` over rectWorld(), `handle` over handleRectWorld().
// - ScrollRect: everything under viewportObject() is clipped to viewportRectWorld();
//   clipRectsFor(object) lists every clip rectangle that applies to an object.
// Nothing here changes transforms to show a state, so tweens on UI objects are never fought.

#include "platform/core/component.hpp"
#include "platform/core/picture.hpp"

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace vel {

class ScrollRect;

// A rectangle centred on a local origin, placed in the world by an affine map.
struct WorldRect {
    Affine2 toWorld{};
    Vec2 size{};  // local units
    bool contains(Vec2 world) const;
    Vec2 center() const { return toWorld.apply({0, 0}); }
    std::array<Vec2, 4> corners() const;  // bottom left, bottom right, top right, top left
};

class UiElement : public Component {
public:
    VEL_FIELD(Vec3, size, 1, 1, 0);

    virtual WorldRect rectWorld() const;
    // Takes pointer presses (a raycast target).
    virtual bool blocksPointer() const { return false; }
};

class Image : public UiElement {
    VEL_COMPONENT(Image)
public:
    VEL_FIELD(Picture, picture);
    VEL_FIELD(Color, color, 1, 1, 1, 1);
    VEL_FIELD(bool, raycastTarget, true);

    void setSprite(Picture p) { picture = std::move(p); }
    bool blocksPointer() const override { return raycastTarget; }
    // Tint and scale to draw with, including the look of a Button on the same object.
    Color drawColor() const;
    float drawScale() const;
};

enum class TextAlign { left, center, right };

template <>
struct FieldText<TextAlign> {
    static constexpr std::string_view name = "text alignment";
    static std::string parse(TextAlign& out, std::string_view text);  // "left", "center", "right"
};

// With a `key`, the text comes from the engine's string table when the component goes live.
class Text : public UiElement {
    VEL_COMPONENT(Text)
public:
    VEL_FIELD(std::string, text);
    VEL_FIELD(std::string, key);
    VEL_FIELD(float, fontSize, 36.0f);  // design pixels
    VEL_FIELD(Color, color, 0.2f, 0.2f, 0.2f, 1);
    VEL_FIELD(TextAlign, alignment, TextAlign::center);

    void setText(std::string t) { text = std::move(t); }
    void attached() override;
};

// Click bindings: on a click the behaviour on `onClickTarget` of type `onClickComponent` (or,
// when that is empty, the first one that has the operation) runs `onClickOperation` with
// `onClickArgument` (a number for operations that take one). `extraClicks` adds more bindings
// on the same target, each "Type.operation:argument" (type and argument optional).
// With `size` left at zero the button is hit where the Image (or Text) of its object is.
class Button : public UiElement {
    VEL_COMPONENT(Button)
public:
    Button() { size = {0, 0, 0}; }
    VEL_FIELD(bool, interactable, true);
    VEL_FIELD(Color, pressedColor, 0.78f, 0.78f, 0.78f, 1);
    VEL_FIELD(Color, disabledColor, 0.78f, 0.78f, 0.78f, 0.5f);
    VEL_FIELD(float, pressedScale, 0.95f);
    VEL_FIELD(Ref<GameObject>, onClickTarget);
    VEL_FIELD(std::string, onClickComponent);
    VEL_FIELD(std::string, onClickOperation);
    VEL_FIELD(std::string, onClickArgument);
    VEL_FIELD(std::vector<std::string>, extraClicks);

    WorldRect rectWorld() const override;
    bool blocksPointer() const override { return true; }

    // Runs the bindings and listeners (the pointer calls it on a release over the button).
    void click();
    void addListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }

    bool held() const { return held_; }
    void setHeld(bool held) { held_ = held; }
    Color tint() const;  // multiplier for the graphic
    float scaleFactor() const { return held_ && interactable ? pressedScale : 1.0f; }

private:
    void runBinding(std::string_view type, std::string_view operation, std::string_view argument);
    std::vector<std::function<void()>> listeners_;
    bool held_ = false;
};

// A meter 0..1 (not interactive).
class Slider : public UiElement {
    VEL_COMPONENT(Slider)
public:
    VEL_FIELD(float, value, 0.0f);
    VEL_FIELD(Picture, background);
    VEL_FIELD(Picture, fill);
    VEL_FIELD(Color, fillColor, 1, 1, 1, 1);

    void setValue(float v);  // clamped to [0, 1]; NaN reads as 0
    float fillFraction() const;
    WorldRect fillRectWorld() const;
};

// Value 0 shows the start of the content (left, or top when `vertical`), 1 its end.
class Scrollbar : public UiElement {
    VEL_COMPONENT(Scrollbar)
public:
    VEL_FIELD(float, value, 0.0f);
    VEL_FIELD(float, handleSize, 0.2f);  // fraction of the track
    VEL_FIELD(bool, vertical, false);
    VEL_FIELD(Picture, track);
    VEL_FIELD(Picture, handle);
    VEL_FIELD(Color, color, 1, 1, 1, 1);

    bool blocksPointer() const override { return true; }
    // Sets the value (clamped) and scrolls the linked scroll view.
    void setValue(float v);
    WorldRect handleRectWorld() const;

    // Pointer dragging of the handle.
    void beginDrag(Vec2 world) { dragFrom_ = world; }
    void dragTo(Vec2 world);

    // Engine-internal: the scroll view this bar drives; set by the scroll view.
    void link(ScrollRect* owner);
    ScrollRect* linked() const { return linked_.get(); }
    void setValueQuiet(float v);

private:
    Ref<ScrollRect> linked_;
    Vec2 dragFrom_{};
};

// A scroll view: `content` moves inside a viewport rectangle (`size`, centred on
// viewportObject()) that clips everything under the viewport object. Normalised positions:
// x 0 = content's left edge at the viewport's left, 1 = right edges aligned; y 0 = top edges
// aligned, 1 = bottom edges aligned. `horizontal` / `vertical` switch pointer dragging per
// axis at run time; scroll bars and code still move the content. `contentSize` (local units of
// the content) or, when zero, the rectangles of the content's direct UI children give the
// content's extent.
class ScrollRect : public UiElement {
    VEL_COMPONENT(ScrollRect)
public:
    VEL_FIELD(Ref<GameObject>, content);
    VEL_FIELD(Ref<GameObject>, viewport);  // empty: the content's parent (or this object)
    VEL_FIELD(bool, horizontal, true);
    VEL_FIELD(bool, vertical, true);
    VEL_FIELD(Ref<GameObject>, horizontalScrollbar);
    VEL_FIELD(Ref<GameObject>, verticalScrollbar);
    VEL_FIELD(Vec3, contentSize);

    void setVertical(bool on) { vertical = on; }
    void setHorizontal(bool on) { horizontal = on; }

    GameObject* viewportObject() const;
    WorldRect viewportRectWorld() const;
    WorldRect rectWorld() const override { return viewportRectWorld(); }
    bool blocksPointer() const override { return true; }

    Vec2 normalizedPosition() const;
    void setHorizontalNormalized(float x);
    void setVerticalNormalized(float y);

    // Pointer dragging of the content (the switches apply).
    void beginDrag(Vec2 world) { dragFrom_ = world; }
    void dragTo(Vec2 world);

    // Scroll bar values follow the content (called after every move and once per frame).
    void syncScrollbars();
    void linkScrollbars();
    void scrollbarMoved(Scrollbar& bar);

    void attached() override;

private:
    struct Axis {
        float start = 0, end = 0;  // content origin (viewport-local) at 0 and at 1
        float travel() const { return end - start; }
        // The normalised position of a content origin `v`: 0 at start, 1 at end.
        float fraction(float v) const { return std::fabs(travel()) < 1e-6f ? 0.0f : (v - start) / travel(); }
    };
    bool axes(Axis& x, Axis& y, Vec2& current) const;
    void placeContent(Vec2 viewportLocal);
    Scrollbar* bar(const Ref<GameObject>& holder) const;
    Vec2 dragFrom_{};
};

// Every clip rectangle of a scroll view that applies to `object` (its viewport is `object` or
// an ancestor of it), outermost first.
std::vector<WorldRect> clipRectsFor(const GameObject& object);

}  // namespace vel
