/*
 * Drives the item panels: a category button brings one panel in and sends the others away, and an
 * item button puts its picture on the matching layer of the nail. The category press leaves its
 * number in btnSelected, which the item press reads to find the layer, so a category has to be set
 * first; decGridCome sets 0 for a bar with its own place. The grids helpers find buttons, items
 * and scrollbars, move panels, and switch the mask patches that the painting tools rub.
 */
#include "stations/shared/grid_panels.hpp"
#include "stations/shared/tool_helpers.hpp"

#include "level/level3.hpp"
#include "level/scene_pieces.hpp"
#include "level/sounds_manager.hpp"
#include "platform/core/errors.hpp"
#include "platform/input/input_system.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/sprite.hpp"
#include "platform/tween/tweens.hpp"

#include <string>

namespace velvetina {

STATION_REGISTER(GridPanels);

namespace grids {

namespace {
// Set after the ring is parented to a button, so it is relative to that button's scale.
constexpr vel::Vec3 kRingScale{0.06f, 0.06f, 0.0f};
constexpr float kScrollTime = 1.0f;
}  // namespace

// Button operations get no argument, so the button is asked of the input system. A missing system
// and no pressed element end in the same check.
vel::GameObject& pressedButton(const level3& level) {
    auto* input = level.engine().system<vel::InputSystem>();
    return vel::need(input ? input->lastPressedUi() : nullptr, "the UI element just pressed");
}

// The number is read from the object's name, so renaming a button changes the category or item it
// selects.
int numberOf(const vel::GameObject& button) { return vel::parseIndex(button.name()); }

namespace {
std::string quoted(const vel::GameObject& object) {
    std::string text = "\"";
    text += object.path();
    text += '"';
    return text;
}
}  // namespace

vel::GameObject& content(vel::GameObject& panel) {
    return vel::need(panel.require<vel::ScrollRect>().content.get(), quoted(panel) + " content");
}
// Finds an item by its name, not by its place among the children: number 3 looks for a piece
// called "3".
vel::GameObject& item(vel::GameObject& panel, long long number) { return piece(content(panel), std::to_string(number)); }
vel::Scrollbar& scrollbar(vel::GameObject& panel) {
    vel::GameObject* bar = panel.require<vel::ScrollRect>().verticalScrollbar.get();
    return vel::need(bar, quoted(panel) + " verticalScrollbar").require<vel::Scrollbar>();
}
// Takes the first direct child with an Image; an Image on the item itself doesn't count.
vel::GameObject& pictureOf(vel::GameObject& item) {
    for (const auto& child : item.children())
        if (child->getComponent<vel::Image>()) return *child;
    vel::missing(quoted(item) + " has no child showing its item (an Image)");
}

void slide(level3& level, vel::GameObject& panel, vel::Vec3 to, float time, vel::Ease ease) {
    vel::tween::move(panel, to, time).ease(ease).owner(level);
}

void slideAll(level3& level, const std::vector<vel::Ref<vel::GameObject>>& panels, vel::Vec3 to, float time) {
    for (const auto& panel : panels) slide(level, *panel, to, time);
}

// Keeps the bar in level.sb because the tween is given only the level and the callback's name, not
// the bar. There is one such field, so a later scroll replaces the bar of an earlier one. The bar
// is set to its start value at once, before the tween runs.
void scrollOnce(level3& level, vel::Scrollbar& bar, float from, float to, std::string_view callback) {
    level.sb = vel::Ref<vel::Scrollbar>(&bar);
    bar.setValue(from);
    vel::tweens(level.engine()).value(level, callback, from, to, kScrollTime).ease(vel::Ease::linear);
}

// Goes by child order, so the list needs at least as many pictures as the panel has items; further
// pictures are left unused.
void showPictures(vel::GameObject& panel, const std::vector<vel::Picture>& pictures) {
    long long index = 0;
    forEachChild(content(panel), [&](vel::GameObject& item) {
        itemImage(item).setSprite(vel::at(pictures, index++, "item picture"));
    });
}

// Picks one of the level's explosions at random. The effect is a reference, so the caller's field
// afterwards holds the burst that was played.
void burstAt(level3& level, vel::Ref<vel::ParticleSystem>& effect, vel::Vec3 at) {
    const int r = level.engine().randomIndex(static_cast<int>(level.explosion.size()));
    effect = vel::at(level.explosion, r, "explosion");
    effect->transform().setPosition(at);
    effect->play();
}

// Parenting makes the ring travel with its button when the panel slides or scrolls. Position and
// scale follow the parenting, so that it sits on this button whatever it was on before.
void ringOn(vel::GameObject& ring, vel::GameObject& button) {
    ring.setActive(true);
    ring.setParent(&button);
    ring.transform().setPosition(button.transform().position());
    ring.transform().setLocalScale(kRingScale);
}

// The three flags are active, mask and collider. An armed patch is active and can be touched, but
// has its mask off, which is how the code tells it from a painted one.
void armPatches(vel::GameObject& patches) { setMaskPatches(patches, true, false, true); }
// Mask on and collider off: the patch shows as painted and can't be touched a second time.
void paintPatch(vel::GameObject& patch) { setMaskPatch(patch, patch.activeSelf(), true, false); }
void clearPatches(vel::GameObject& patches) { setMaskPatches(patches, false, false, false); }
// Leaves the painted patches showing, switches the others off and makes none of them touchable.
// Returns false when nothing was painted, also for an empty group.
bool keepPainted(vel::GameObject& patches) {
    bool any = false;
    forEachChild(patches, [&](vel::GameObject& p) {
        // Read before the next call, which overwrites both of the states it is based on.
        const bool painted = p.activeSelf() && p.require<vel::SpriteMask>().enabled();
        setMaskPatch(p, painted, painted, false);
        any = any || painted;
    });
    return any;
}

// Looks at the patches every 0.25 seconds and, once no new one has been painted for kTwinklePause,
// twinkles the places still open one after another. It ends when no patch is left to touch or when
// the patches or the sparkle are gone. The references are taken by value because the routine
// outlives the call that started it.
vel::Routine twinkleUnpainted(vel::Ref<vel::GameObject> patches, vel::Ref<vel::ParticleSystem> sparkle) {
    constexpr float kLook = 0.25f;  // seconds between two looks at the painting
    constexpr float kTwinkle = 0.6f;  // seconds each unpainted place twinkles
    auto painted = [&] {
        int n = 0;
        forEachChild(*patches, [&](vel::GameObject& p) { n += p.activeSelf() && p.require<vel::SpriteMask>().enabled(); });
        return n;
    };
    auto armed = [&] {
        std::vector<vel::GameObject*> left;
        forEachChild(*patches, [&](vel::GameObject& p) {
            if (p.activeSelf() && p.require<vel::CircleCollider>().enabled()) left.push_back(&p);
        });
        return left;
    };
    int seen = painted();
    float still = 0;
    std::size_t next = 0;
    while (patches && sparkle) {
        co_await vel::seconds(kLook);
        if (!patches) co_return;
        const std::vector<vel::GameObject*> left = armed();
        if (left.empty()) co_return;
        // Any change in the painted count starts the pause again from zero.
        if (const int now = painted(); now != seen) {
            seen = now;
            still = 0;
            continue;
        }
        still += kLook;
        if (still < kTwinklePause) continue;
        // The remainder keeps the index inside a list that shrinks as patches are painted: with
        // three left it goes 0, 1, 2, 0. The pause isn't reset after a twinkle, so the next place
        // follows after 0.6 + 0.25 seconds.
        vel::GameObject& place = *left[next++ % left.size()];
        sparkle->transform().setPosition(place.transform().position());
        sparkle->play();
        co_await vel::seconds(kTwinkle);
        // If painting went on during the twinkle, the sparkle is left playing.
        if (sparkle && painted() == seen) sparkle->stop();
    }
}

// Hides the layer's own picture and its preview but leaves the layer object active, so its other
// children aren't switched off with it.
void hidePolish(vel::GameObject& polishLayer) {
    polishLayer.require<vel::SpriteRenderer>().visible = false;
    piece(polishLayer, pieces::kPolishPreview).setActive(false);
}

}  // namespace grids

vel::Routine GridPanels::decGridCome() {
    co_await vel::seconds(0.1f);
    gridBtns->setActive(true);
    vel::GameObject& first = *vel::at(DecoGrid, 0, "DecoGrid");
    first.setActive(true);
    // Without a place of its own the bar simply appears where it stands, and the selection stays
    // as it was.
    if (!gridPos1) co_return;
    // A bar with a place of its own (the nails) comes back to it with the first panel, which the
    // last tick sent away; the first panel's items are the ones chosen again.
    level3& L = level();
    btnSelected = 0;
    GridNumber = 0;
    vel::tween::move(*gridBtns, gridPos1->transform().position(), 0.4f).ease(vel::Ease::linear).owner(L);
    grids::slide(L, first, gridPos2->transform().position(), 0.5f, vel::Ease::easeOutCubic);
}

// The button's number is the index of its panel in decGrids and later, through btnSelected, of the
// layer in decoNail, so both lists have to keep the same order as the buttons.
void GridPanels::decgridIn1() {
    level3& L = level();
    L.clickSound->play();
    vel::GameObject& button = grids::pressedButton(L);
    L.IncreaseSize(button, vel::need(button.parent(), "parent of the category button"));
    const int category = grids::numberOf(button);
    L.current = category;
    btnSelected = category;
    GridNumber = category;
    vel::GameObject& panel = *vel::at(decGrids, category, "decGrids");
    CurrentGrid = vel::Ref<vel::ScrollRect>(&panel.require<vel::ScrollRect>());
    panel.setActive(true);
    L.clickEffect->transform().setPosition(button.transform().position());
    L.clickEffect->play();
    // The item ring belongs to a choice in the panel now leaving, so it stays hidden until an item
    // is pressed.
    L.circle2->setActive(false);
    grids::ringOn(*circle1, button);
    const vel::Vec3 anchor = gridPos2->transform().position();
    grids::slideAll(L, decGrids, anchor + vel::Vec3{20, 0, 0}, 0.5f);
    // The later tween replaces the one just given to this panel: it comes in while the others leave.
    grids::slide(L, panel, anchor, 0.5f, vel::Ease::easeOutCubic);
    // It rolls through its items from the end and stops at the first ones (a bar's 0 is the start).
    grids::scrollOnce(L, grids::scrollbar(panel), 1.0f, 0.0f, "tweenOnUpdateCallBack2");
}

// Design n uses colours n+1, second colours n+7 and texture n+1: design 2 gives nailColor3,
// nailColor9 and nailTexture3. The result points at the station's own lists and copies nothing.
// Any other number gets the first set with no second colours, and decApply then leaves that panel
// as it is.
GridPanels::DesignSkin GridPanels::skinFor(int design) const {
    switch (design) {
        case 0: return {&nailColor1, &nailColor7, &nailTexture1};
        case 1: return {&nailColor2, &nailColor8, &nailTexture2};
        case 2: return {&nailColor3, &nailColor9, &nailTexture3};
        case 3: return {&nailColor4, &nailColor10, &nailTexture4};
        case 4: return {&nailColor5, &nailColor11, &nailTexture5};
        case 5: return {&nailColor6, &nailColor12, &nailTexture6};
        default: return {&nailColor1, nullptr, &nailTexture1};
    }
}

// Shows the pressed item's picture on the layer of the current category: in category 3, item 5
// goes on decoNail[3]. L.current changes here from the category number to the item number, which
// skinFor then reads as the design.
void GridPanels::decApply() {
    level3& L = level();
    vel::GameObject& button = grids::pressedButton(L);
    L.IncreaseSize2(button, vel::need(button.parent(), "parent of the item button"));
    L.current = grids::numberOf(button);
    L.clickEffect->transform().setPosition(button.transform().position());
    L.clickEffect->play();
    grids::ringOn(*L.circle2, button);

    vel::GameObject& layer = *vel::at(decoNail, btnSelected, "decoNail");
    layer.setActive(true);
    layer.require<vel::SpriteRenderer>().setSprite(grids::itemImage(button).picture);
    vel::tween::punchScale(layer, {0.1f, 0.4f, 0.1f}, 1.0f).owner(L);
    L.completion->play();
    grids::burstAt(L, applyEffect, layer.transform().position());
    if (auto* bank = SoundsManagerr::Instance()) bank->speakingSound();
    tickBtn1->setActive(true);
    // Only designs, category 0, go on to reset the other layers and refill the panels.
    if (btnSelected != 0) return;

    // A design: the nail starts afresh, and the colour and texture panels show its own sets.
    grids::clearPatches(*maskNail);
    // Layer 1 is hidden through its renderer and preview, while layers 2 to 4 are switched off
    // whole.
    grids::hidePolish(*vel::at(decoNail, 1, "decoNail"));
    for (long long k = 2; k <= 4; ++k) vel::at(decoNail, k, "decoNail")->setActive(false);
    const DesignSkin skin = skinFor(L.current);
    // Item i of the colours and item i of the second colours change together.
    grids::showPictures(*vel::at(decGrids, 1, "decGrids"), *skin.colours);
    if (skin.secondColours) {
        vel::GameObject& second = *vel::at(decGrids, 5, "decGrids");
        // The count comes from the first colour panel, so the second needs items numbered from 0
        // up to that count less one.
        const auto colours = static_cast<long long>(grids::content(*vel::at(decGrids, 1, "decGrids")).childCount());
        for (long long i = 0; i < colours; ++i)
            grids::itemImage(grids::item(second, i)).setSprite(vel::at(*skin.secondColours, i, "second colour picture"));
    }
    grids::showPictures(*vel::at(decGrids, 2, "decGrids"), *skin.textures);
}

// Steps on first, then compares: with a last value of 5, moving from 4 to 5 gives false and from 5
// to 6 gives true. The script's number wins over the value passed in, and GridNumber isn't wound
// back here.
bool GridPanels::walkOver(std::string_view lastKey, float last) {
    ++GridNumber;
    return static_cast<float>(GridNumber) > script().number(lastKey).value_or(last);
}

// A ring parented to the button by ringOn disappears with it.
void GridPanels::hidePressedButton() { grids::pressedButton(level()).setActive(false); }

}  // namespace velvetina
