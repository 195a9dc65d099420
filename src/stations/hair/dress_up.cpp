#include "stations/hair/dress_up.hpp"

#include "level/level3.hpp"
#include "level/tool_rows.hpp"
#include "platform/core/errors.hpp"
#include "platform/render/sprite.hpp"
#include "platform/tween/tweens.hpp"
#include "platform/ui/widgets.hpp"
#include "shell/doll.hpp"
#include "stations/shared/grid_panels.hpp"

#include <algorithm>

namespace velvetina::hair {

STATION_REGISTER(DressUp);

namespace {

constexpr float kWalkAway = 20.0f;  // the walk's panels leave to the left of the anchor
constexpr float kTickAway = 10.0f;  // the ticked panel leaves to the right

// The pictures of a dress-up category (any other category uses the first set).
const std::vector<vel::Picture>& categoryPictures(const GridPanels& grids, int category) {
    switch (category) {
        case 1: return grids.decSprites2;
        case 2: return grids.decSprites3;
        case 3: return grids.decSprites4;
        case 4: return grids.decSprites5;
        case 5: return grids.decSprites6;
        case 6: return grids.decSprites7;
        case 7: return grids.decSprites8;
        default: return grids.decSprites1;
    }
}

constexpr float kTickScale = 0.9f;  // the tick on a chosen item

void sparkleOn(level3& L, vel::GameObject& button) {
    L.clickEffect->gameObject().transform().setPosition(button.transform().position());
    L.clickEffect->play();
}

constexpr int kDressCategory = 2;  // where the level says so, a dress replaces the doll's own one
constexpr int kEyesCategory = 4;   // where the level says so, this category also changes the open eyes

}  // namespace

void replaceOwnDress(const level3& level) {
    if (level.script().flag("dressReplacesOwn")) vel::need(girlManager::Instance(), "the doll").dressG->setActive(false);
}

void DressUp::decBtnPress() {
    level3& L = level();
    GridPanels& grids = L.part<GridPanels>();
    vel::GameObject& pressed = grids::pressedButton(L);
    L.clickSound->play();
    grids.btnSelected = grids::numberOf(pressed);
    L.IncreaseSize(pressed, vel::need(pressed.parent(), "parent of the pressed button"));
    sparkleOn(L, pressed);
    for (auto& panel : grids.DecoGrid) panel->setActive(false);
    vel::at(grids.DecoGrid, grids.btnSelected, "dress-up panel")->setActive(true);
    // A level with a category bar brings the chosen category's panel in, to be ticked like any.
    grids.GridNumber = grids.btnSelected;
    next(dressCategoryChosen);
}

void DressUp::dressUpApply() {
    level3& L = level();
    GridPanels& grids = L.part<GridPanels>();
    vel::GameObject& pressed = grids::pressedButton(L);
    L.IncreaseSize2(pressed, vel::need(pressed.parent(), "parent of the pressed button"));
    grids.decoSelected = grids::numberOf(pressed);
    sparkleOn(L, pressed);
    vel::GameObject& tick = *grids.tick;
    tick.setActive(true);
    tick.setParent(&pressed);
    tick.transform().setPosition(pressed.transform().position());
    tick.transform().setLocalScale({kTickScale, kTickScale, 0});

    vel::GameObject& slot = *vel::at(grids.decoIems, grids.btnSelected, "dress-up slot");
    L.completion->play();
    grids::burstAt(L, grids.applyEffect, slot.transform().position());
    slot.setActive(true);
    vel::tween::punchScale(slot, {0.1f, 0.1f, 0.1f}, 1.0f).owner(L);

    const std::vector<vel::Picture>& pictures =
        dressSprites.empty() ? categoryPictures(grids, grids.btnSelected)
                             : vel::at(dressSprites, grids.btnSelected, "dress-up category");
    const vel::Picture& picture = vel::at(pictures, grids.decoSelected, "dress-up item");
    slot.require<vel::SpriteRenderer>().setSprite(picture);
    markTried(grids.btnSelected);
    if (grids.btnSelected == kDressCategory) replaceOwnDress(L);
    if (grids.btnSelected == kEyesCategory && script().flag("eyeLooks")) {
        const std::vector<vel::Picture>& eyes = eyeSprites.empty() ? grids.decSprites7 : eyeSprites;
        grids.eyeBlink->require<vel::SpriteRenderer>().setSprite(vel::at(eyes, grids.decoSelected, "eyes"));
    }
}

vel::Routine DressUp::dressGridCome() {
    level3& L = level();
    GridPanels& grids = L.part<GridPanels>();
    const vel::Vec3 anchor = grids.pos->transform().position();
    grids::slideAll(L, grids.DecoGrid, anchor - vel::Vec3{kWalkAway, 0, 0}, 0.3f);
    vel::GameObject& panel = *vel::at(grids.DecoGrid, grids.GridNumber, "dress-up panel");
    vel::Scrollbar& bar = grids::scrollbar(panel);
    L.sb = vel::Ref<vel::Scrollbar>(bar);
    bar.setValue(0);
    co_await vel::seconds(0.3f);

    panel.setActive(true);
    grids::slide(L, panel, anchor, 0.5f);
    co_await vel::seconds(0.3f);

    // The panel scrolls back once from the end of its items to the start.
    grids.CurrentGrid = vel::Ref<vel::ScrollRect>(panel.require<vel::ScrollRect>());
    panel.setActive(true);
    grids::scrollOnce(L, bar, 1.0f, 0.0f, "tweenOnUpdateCallBack1");
}

void DressUp::tickBtnDPress() {
    level3& L = level();
    GridPanels& grids = L.part<GridPanels>();
    vel::GameObject& panel = *vel::at(grids.DecoGrid, grids.GridNumber, "dress-up panel");
    grids::slide(L, panel, grids.pos->transform().position() + vel::Vec3{kTickAway, 0, 0}, 0.3f);
    // Each category counts once, in whatever order the child picks them; the next panel is the
    // next category not tried yet.
    const int categories = static_cast<int>(script().number("lastDressGrid").value_or(6.0f)) + 1;
    markTried(grids.GridNumber);
    if (static_cast<int>(tried_.size()) >= categories) return next(dressGridsDone);
    for (int k = 1; k <= categories; ++k) {
        const int category = (grids.GridNumber + k) % categories;
        if (std::find(tried_.begin(), tried_.end(), category) == tried_.end()) {
            grids.GridNumber = category;
            grids.btnSelected = category;  // the items of the panel that comes dress its own slot
            break;
        }
    }
    next(dressGridDone);
}

void DressUp::markTried(int category) {
    if (std::find(tried_.begin(), tried_.end(), category) == tried_.end()) tried_.push_back(category);
}

void DressUp::putGridsAway() {
    GridPanels& grids = level().part<GridPanels>();
    grids.gridBtns->setActive(false);
    for (auto& panel : grids.DecoGrid) panel->setActive(false);
}

void DressUp::startDressUp() {
    GridPanels& grids = level().part<GridPanels>();
    vel::need(dressBar.get(), "the dress-up's bar");
    vel::at(dressGrids, 0, "dress-up panel");
    grids.gridBtns = dressBar;
    grids.DecoGrid = dressGrids;
    grids.GridNumber = 0;
    grids.btnSelected = 0;
    tried_.clear();
}

namespace {

const ToolRows kDressUpRows{
    button{"decBtnPress"},
    button{"dressUpApply"},
    button{"tickBtnDPress"},
};
const ToolRowsRegistration kDressUpRowsRegistration{kDressUpRows};

}  // namespace

}  // namespace velvetina::hair
