/*
 * Works out where widgets and their moving parts lie in the world, runs button clicks, and turns
 * drags of bars and content into scrolling. Rectangles are computed in local units and mapped by
 * an object's world transform when asked for, so a moved object needs no refresh. Scrolling rests
 * on one calculation that gives the content's origin at both ends of each axis; reading, dragging
 * and setting a position go through it. A bar that is moved scrolls the content, which writes the
 * value back quietly so that the two don't call each other without end.
 */
#include "platform/ui/widgets.hpp"

#include "platform/core/call.hpp"
#include "platform/core/engine.hpp"
#include "platform/locale/string_table.hpp"
#include "platform/system/log.hpp"
#include "platform/ui/ui_system.hpp"

#include <cmath>

namespace vel {

namespace {

Affine2 translated(const Affine2& m, Vec2 offset) { return m * Affine2::trs(offset, 0, {1, 1}); }

Color multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// std::clamp would let a NaN through, and it would spread into the rectangles built from the
// value.
float clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

}  // namespace

bool WorldRect::contains(Vec2 world) const {
    // A map flattened to a line or point, such as one with zero scale, has no usable inverse;
    // nothing can be hit there.
    if (std::fabs(toWorld.determinant()) < 1e-12f) return false;
    Vec2 local = toWorld.inverse().apply(world);
    return std::fabs(local.x) <= size.x * 0.5f && std::fabs(local.y) <= size.y * 0.5f;
}

std::array<Vec2, 4> WorldRect::corners() const {
    float hx = size.x * 0.5f, hy = size.y * 0.5f;
    return {toWorld.apply({-hx, -hy}), toWorld.apply({hx, -hy}), toWorld.apply({hx, hy}), toWorld.apply({-hx, hy})};
}

WorldRect UiElement::rectWorld() const { return {transform().localToWorld(), size.xy()}; }

void Text::attached() {
    if (key.empty()) return;
    if (const auto* strings = engine().service<StringTable>()) text = strings->text(key);
}

// Image ----------------------------------------------------------------------------------

Color Image::drawColor() const {
    const Button* button = gameObject().getComponent<Button>();
    return button ? multiply(color, button->tint()) : color;
}

float Image::drawScale() const {
    const Button* button = gameObject().getComponent<Button>();
    return button ? button->scaleFactor() : 1.0f;
}

std::string FieldText<TextAlign>::parse(TextAlign& out, std::string_view text) {
    if (text == "left") out = TextAlign::left;
    else if (text == "center" || text == "centre") out = TextAlign::center;
    else if (text == "right") out = TextAlign::right;
    else return "expected \"left\", \"center\" or \"right\", not \"" + std::string(text) + "\"";
    return {};
}

// Button ---------------------------------------------------------------------------------

WorldRect Button::rectWorld() const {
    // Both sides must be positive for the button's own size to count; one alone falls through to
    // the Image.
    if (size.x > 0 && size.y > 0) return UiElement::rectWorld();
    if (const auto* image = gameObject().getComponent<Image>()) return image->rectWorld();
    if (const auto* text = gameObject().getComponent<Text>()) return text->rectWorld();
    return UiElement::rectWorld();
}

Color Button::tint() const {
    if (!interactable) return disabledColor;
    if (held_) return pressedColor;
    return {1, 1, 1, 1};
}

void Button::click() {
    if (!interactable || !isActiveAndEnabled()) return;
    if (!onClickOperation.empty()) runBinding(onClickComponent, onClickOperation, onClickArgument);
    for (const std::string& extra : extraClicks) {
        std::string_view binding = extra;
        std::string_view argument;
        // The colon is split off first so that a dot in the argument is not taken for the type
        // separator: "Door.open:1.5" gives argument "1.5", type "Door" and operation "open".
        if (auto colon = binding.find(':'); colon != std::string_view::npos) {
            argument = binding.substr(colon + 1);
            binding = binding.substr(0, colon);
        }
        std::string_view type;
        if (auto dot = binding.rfind('.'); dot != std::string_view::npos) {
            type = binding.substr(0, dot);
            binding = binding.substr(dot + 1);
        }
        if (binding.empty()) {
            log::warn("button \"{}\": click binding \"{}\" names no operation", gameObject().path(), extra);
            continue;
        }
        runBinding(type, binding, argument);
    }
    // By index, with the size read anew: a listener added during the click is called in the same
    // click.
    for (std::size_t i = 0; i < listeners_.size(); ++i) {
        // A copy: a listener that adds listeners moves the list under itself.
        std::function<void()> listener = listeners_[i];
        guarded(this, "click", [&] { listener(); });
    }
}

void Button::runBinding(std::string_view type, std::string_view operation, std::string_view argument) {
    // Looked up for each binding. An empty target or a reported failure is only logged, so the
    // bindings and listeners after it still run.
    GameObject* target = onClickTarget.get();
    if (!target) {
        log::warn("button \"{}\": click target is empty (operation {})", gameObject().path(), operation);
        return;
    }
    if (std::string why = invokeOperation(*target, type, operation, argument); !why.empty())
        log::warn("button \"{}\": {}", gameObject().path(), why);
}

// Slider ---------------------------------------------------------------------------------

void Slider::setValue(float v) { value = clamp01(v); }

// Clamped again because `value` is a public field that can be set without setValue.
float Slider::fillFraction() const { return clamp01(value); }

WorldRect Slider::fillRectWorld() const {
    float f = fillFraction();
    float width = size.x * f;
    // The centre shifts so that the left edge stays put: size.x 200 at 0.25 gives a width of 50
    // centred at -75, covering -100 to -50.
    return {translated(transform().localToWorld(), {-size.x * 0.5f + width * 0.5f, 0}), {width, size.y}};
}

// Scrollbar ------------------------------------------------------------------------------

void Scrollbar::setValueQuiet(float v) { value = clamp01(v); }

void Scrollbar::setValue(float v) {
    setValueQuiet(v);
    if (ScrollRect* owner = linked()) owner->scrollbarMoved(*this);
}

void Scrollbar::link(ScrollRect* owner) { linked_.reset(owner); }

WorldRect Scrollbar::handleRectWorld() const {
    float length = vertical ? size.y : size.x;
    float handleLength = length * clamp01(handleSize);
    float travel = length - handleLength;
    float v = clamp01(value);
    Affine2 m = transform().localToWorld();
    // At 0 the handle touches the top: with length 100 and handleSize 0.2 it is 20 long, centred
    // at 40 for value 0 and at -40 for value 1.
    if (vertical)
        return {translated(m, {0, length * 0.5f - handleLength * 0.5f - v * travel}), {size.x, handleLength}};
    return {translated(m, {-length * 0.5f + handleLength * 0.5f + v * travel, 0}), {handleLength, size.y}};
}

void Scrollbar::dragTo(Vec2 world) {
    // The step since the last call, in the bar's own units, so a rotated or scaled bar still
    // follows the pointer.
    Vec2 delta = transform().worldToLocal().applyVector(world - dragFrom_);
    dragFrom_ = world;
    float length = vertical ? size.y : size.x;
    float travel = length * (1.0f - clamp01(handleSize));
    // A handle as long as the track has nowhere to go, and the division below would be by zero.
    if (travel <= 1e-6f) return;
    float along = vertical ? -delta.y : delta.x;
    setValue(value + along / travel);
}

// ScrollRect -----------------------------------------------------------------------------

void ScrollRect::attached() {
    linkScrollbars();
    // A view that goes live before the system exists is picked up by the system's constructor
    // instead.
    if (auto* system = engine().system<UiSystem>()) system->addScrollRect(*this);
}

GameObject* ScrollRect::viewportObject() const {
    if (GameObject* v = viewport.get()) return v;
    if (GameObject* c = content.get(); c && c->parent()) return c->parent();
    return owner();
}

WorldRect ScrollRect::viewportRectWorld() const {
    return {viewportObject()->transform().localToWorld(), size.xy()};
}

Scrollbar* ScrollRect::bar(const Ref<GameObject>& holder) const {
    GameObject* o = holder.get();
    return o ? o->getComponent<Scrollbar>() : nullptr;
}

void ScrollRect::linkScrollbars() {
    if (Scrollbar* h = bar(horizontalScrollbar)) h->link(this);
    if (Scrollbar* v = bar(verticalScrollbar)) v->link(this);
}

bool ScrollRect::axes(Axis& x, Axis& y, Vec2& current) const {
    GameObject* c = content.get();
    GameObject* vp = viewportObject();
    if (!c || !vp || c == vp) return false;
    current = vp->transform().inverseTransformPoint(c->transform().position()).xy();
    Vec3 cs = c->transform().lossyScale(), vs = vp->transform().lossyScale();
    // Converts content units to viewport units; a flattened viewport gives 0 instead of a division
    // by zero.
    float sx = vs.x != 0 ? cs.x / vs.x : 0, sy = vs.y != 0 ? cs.y / vs.y : 0;

    // Content extent in its own local units.
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool measured = false;
    for (const auto& child : c->children()) {
        const UiElement* e = child->getComponent<UiElement>();
        if (!e) continue;
        Vec3 p = child->transform().localPosition(), s = child->transform().localScale();
        // rectWorld() rather than `size`, since an element may borrow its rectangle, as a Button
        // with no size does. The child's rotation is not counted.
        Vec2 extent = e->rectWorld().size;
        float hx = std::fabs(extent.x * s.x) * 0.5f, hy = std::fabs(extent.y * s.y) * 0.5f;
        if (!measured) {
            minX = p.x - hx, maxX = p.x + hx, minY = p.y - hy, maxY = p.y + hy;
            measured = true;
        } else {
            minX = std::min(minX, p.x - hx), maxX = std::max(maxX, p.x + hx);
            minY = std::min(minY, p.y - hy), maxY = std::max(maxY, p.y + hy);
        }
    }
    if (contentSize.x > 0) minX = -contentSize.x * 0.5f, maxX = contentSize.x * 0.5f;
    if (contentSize.y > 0) minY = -contentSize.y * 0.5f, maxY = contentSize.y * 0.5f;

    float w = size.x, h = size.y;
    // With a viewport 100 wide, scale 1 and content from -150 to 150, start is -50 + 150 = 100 and
    // end is 50 - 150 = -100. So x travel is negative or zero, while y travel is positive or zero.
    x.start = -w * 0.5f - minX * sx;
    x.end = w * 0.5f - maxX * sx;
    if (x.end > x.start) x.end = x.start;  // narrower than the viewport: stays at the start
    y.start = h * 0.5f - maxY * sy;
    y.end = -h * 0.5f - minY * sy;
    if (y.end < y.start) y.end = y.start;
    return true;
}

Vec2 ScrollRect::normalizedPosition() const {
    Axis x, y;
    Vec2 cur;
    if (!axes(x, y, cur)) return {0, 0};
    return {x.fraction(cur.x), y.fraction(cur.y)};
}

// Call only after axes() has succeeded, as `content` is not checked here. The world z is kept, so
// scrolling doesn't change depth.
void ScrollRect::placeContent(Vec2 local) {
    GameObject* c = content.get();
    GameObject* vp = viewportObject();
    Vec3 world = vp->transform().transformPoint({local.x, local.y, 0});
    c->transform().setPosition({world.x, world.y, c->transform().worldZ()});
}

void ScrollRect::setHorizontalNormalized(float v) {
    Axis x, y;
    Vec2 cur;
    if (!axes(x, y, cur) || std::fabs(x.travel()) < 1e-6f) return;
    placeContent({x.start + clamp01(v) * x.travel(), cur.y});
    syncScrollbars();
}

void ScrollRect::setVerticalNormalized(float v) {
    Axis x, y;
    Vec2 cur;
    if (!axes(x, y, cur) || std::fabs(y.travel()) < 1e-6f) return;
    placeContent({cur.x, y.start + clamp01(v) * y.travel()});
    syncScrollbars();
}

void ScrollRect::dragTo(Vec2 world) {
    GameObject* vp = viewportObject();
    Vec2 delta = vp->transform().worldToLocal().applyVector(world - dragFrom_);
    dragFrom_ = world;
    Axis x, y;
    Vec2 cur;
    if (!axes(x, y, cur)) return;
    auto within = [](const Axis& a, float v) {
        // On x, start is the larger end, and std::clamp needs its bounds in order.
        return std::clamp(v, std::min(a.start, a.end), std::max(a.start, a.end));
    };
    Vec2 next = cur;
    if (horizontal) next.x = within(x, cur.x + delta.x);
    if (vertical) next.y = within(y, cur.y + delta.y);
    if (next == cur) return;
    placeContent(next);
    syncScrollbars();
}

void ScrollRect::syncScrollbars() {
    Axis x, y;
    Vec2 cur;
    if (!axes(x, y, cur)) return;
    // A bar whose axis has no travel keeps its value rather than jumping to 0.
    if (Scrollbar* h = bar(horizontalScrollbar); h && std::fabs(x.travel()) >= 1e-6f)
        h->setValueQuiet(x.fraction(cur.x));
    if (Scrollbar* v = bar(verticalScrollbar); v && std::fabs(y.travel()) >= 1e-6f)
        v->setValueQuiet(y.fraction(cur.y));
}

void ScrollRect::scrollbarMoved(Scrollbar& moved) {
    // Compared with the current fields: a bar still linked here but no longer named by the view
    // moves nothing.
    if (&moved == bar(horizontalScrollbar)) setHorizontalNormalized(moved.value);
    else if (&moved == bar(verticalScrollbar)) setVerticalNormalized(moved.value);
}

// Clipping -------------------------------------------------------------------------------

std::vector<WorldRect> clipRectsFor(const GameObject& object) {
    std::vector<const GameObject*> chain;
    for (const GameObject* o = &object; o; o = o->parent()) chain.push_back(o);
    std::vector<WorldRect> clips;
    // The chain runs from the object to its root, so going backwards puts the outermost clip
    // first.
    for (std::size_t k = chain.size(); k-- > 0;) {
        if (!chain[k]->getComponent<ScrollRect>()) continue;  // most objects have none: no cast of each component
        for (const auto& c : chain[k]->components()) {
            auto* scroll = dynamic_cast<const ScrollRect*>(c.get());
            if (!scroll || !scroll->isActiveAndEnabled()) continue;
            const GameObject* vp = scroll->viewportObject();
            // The viewport must lie between the view and the object, both included: a scroll bar
            // beside the viewport is under the view but not clipped by it.
            for (std::size_t j = 0; j <= k; ++j) {
                if (chain[j] == vp) {
                    clips.push_back(scroll->viewportRectWorld());
                    break;
                }
            }
        }
    }
    return clips;
}

}  // namespace vel
