/*
 * Turns the pages of the styling table at the press of an arrow. ArrowPress switches the arrows'
 * colliders off, moves two pages at once and starts enableArrow, which switches the colliders on
 * again after the time of the turn. The press row catches objects tagged dummy1, and the arrow's
 * name decides the direction.
 */
#include "stations/hair/style_arrows.hpp"

#include "level/drag_tool.hpp"
#include "level/level3.hpp"
#include "level/tool_rows.hpp"
#include "platform/tween/tweens.hpp"
#include "stations/hair/hair_shared.hpp"
#include "stations/hair/hair_pieces.hpp"
#include "stations/shared/tool_helpers.hpp"

namespace velvetina::hair {

STATION_REGISTER(StyleArrows);


namespace {

constexpr float kPageAway = 14.0f;
constexpr float kPageTurn = 0.4f;
constexpr int kLastPage = 2;

void setArrows(level3& L, bool on) {
    setBoxCollider(piece(*L.tableF, pieces::kArrowBack), on);
    setBoxCollider(piece(*L.tableF, pieces::kArrowNext), on);
}

void movePage(vel::GameObject& page, float x) {
    vel::tween::moveLocal(page, {x, 0, 0}, kPageTurn).ease(vel::Ease::easeInCubic).local();
}

}  // namespace

void StyleArrows::ArrowPress(vel::GameObject& obj) {
    level3& L = level();
    // The arrows go off first: arrowCounter changes at once while the pages still slide, so
    // another press now would move a page in mid-slide.
    setArrows(L, false);
    int step = 0;
    if (obj.name() == "arrowNext" && arrowCounter <= kLastPage - 1) step = 1;
    else if (obj.name() == "arrowBack" && arrowCounter >= 1) step = -1;
    // Past the first or last page step stays 0 and no page moves, yet the arrows still rest and
    // the brush is put down.
    if (step != 0) {
        // Forward: the shown page leaves to the right and the next comes from the left.
        float leave = step > 0 ? kPageAway : -kPageAway;
        movePage(stylePage(*L.table, arrowCounter), leave);
        vel::GameObject& incoming = stylePage(*L.table, arrowCounter + step);
        // From page 0, "arrowNext" sends page 0 to x 14 while page 1 starts at -14 and slides to
        // 0.
        incoming.transform().setLocalPosition({-leave, 0, 0});
        movePage(incoming, 0);
        arrowCounter += step;
    }
    L.startSequence(enableArrow(), "enableArrow");
    vel::GameObject& brush = *L.part<HairShared>().brush1;
    setBoxCollider(brush, false);
    setPulse(brush, false);
    brush.require<level3DragTool>().isStop = true;
}

vel::Routine StyleArrows::enableArrow() {
    co_await vel::seconds(kPageTurn);
    setArrows(level(), true);
}

namespace {

const ToolRows kStyleArrowsRows{
    press{tag("dummy1"), [](level3& L, vel::GameObject& self) { L.part<StyleArrows>().ArrowPress(self); }},
};
const ToolRowsRegistration kStyleArrowsRowsRegistration{kStyleArrowsRows};

}  // namespace

}  // namespace velvetina::hair
