#pragma once
// Sprite drawing components. Their pixels are produced by the renderer (render system).

#include "platform/core/component.hpp"
#include "platform/core/picture.hpp"

namespace vel {

enum class MaskMode { none, visibleInsideMask, visibleOutsideMask };

template <>
struct FieldText<MaskMode> {
    static constexpr std::string_view name = "mask mode";
    static std::string parse(MaskMode& out, std::string_view text);  // "none", "inside", "outside"
};

// A picture drawn at its object's world transform, 100 design pixels per world unit, centred.
class SpriteRenderer : public Component {
    VEL_COMPONENT(SpriteRenderer)
public:
    VEL_FIELD(Picture, sprite);
    VEL_FIELD(Color, color, 1, 1, 1, 1);  // tint; alpha clamped to [0, 1] when drawn
    VEL_FIELD(bool, visible, true);       // shown or hidden (the component's own switch)
    VEL_FIELD(int, sortingOrder, 0);      // higher draws later (on top); ties: lower z on top, then scene order
    VEL_FIELD(MaskMode, maskMode, MaskMode::none);
    VEL_FIELD(int, maskGroup, 0);         // masks act only on sprites of their own group
    VEL_FIELD(bool, flipX, false);
    VEL_FIELD(bool, flipY, false);

    void setSprite(Picture picture) { sprite = std::move(picture); }
    void setColor(Color c) { color = c; }
    void setAlpha(float a) { color.a = a; }
    bool shown() const { return visible && isActiveAndEnabled(); }
};

// A picture's alpha used as a mask for the masked sprites of its group.
class SpriteMask : public Component {
    VEL_COMPONENT(SpriteMask)
public:
    VEL_FIELD(Picture, sprite);
    VEL_FIELD(int, maskGroup, 0);
    VEL_FIELD(float, alphaCutoff, 0.2f);
};

}  // namespace vel
