#include "level/tool_hint.hpp"

#include "level/drag_tool.hpp"
#include "level/level3.hpp"
#include "level/reach.hpp"
#include "level/tool_use.hpp"
#include "platform/ui/widgets.hpp"
#include "platform/input/input_system.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/storage/settings.hpp"
#include "shell/menu_autoplay.hpp"
#include "shell/parent_settings.hpp"
#include "shell/pointing_hand.hpp"

#include <algorithm>
#include <limits>

namespace {

bool contains(const std::vector<const vel::GameObject*>& list, const vel::GameObject* o) {
    return std::find(list.begin(), list.end(), o) != list.end();
}

vel::GameObject* nearestTo(vel::Vec3 from, const std::vector<vel::GameObject*>& objects) {
    vel::GameObject* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (vel::GameObject* o : objects) {
        vel::Vec3 d = o->transform().position() - from;
        float distance = d.x * d.x + d.y * d.y;
        if (distance < bestDistance) bestDistance = distance, best = o;
    }
    return best;
}

// The target nearest the tool's sensor; while none is open, the nearest place that opens once
// the tool is held.
vel::GameObject* nearestTarget(vel::Engine& engine, vel::GameObject& tool) {
    vel::GameObject& sensor = velvetina::sensorOf(tool);
    vel::Vec3 from = sensor.transform().position();
    std::vector<vel::GameObject*> open;
    for (const auto& target : velvetina::targetsFor(engine, tool, sensor)) open.push_back(target.object);
    if (open.empty()) return nearestTo(from, velvetina::closedPlacesFor(engine, tool, sensor));
    return nearestTo(from, open);
}

bool inPanel(const vel::Button& button) { return !vel::clipRectsFor(button.gameObject()).empty(); }

// The first button of the first button row that a child can press now. A choice of an open
// panel comes before buttons beside it: the panel is the step the child is at.
vel::Button* gridItem(vel::Engine& engine) {
    std::vector<vel::Button*> pressable = velvetina::pressableButtons(engine);
    vel::Button* found = nullptr;
    for (bool panelOnly : {true, false}) {
        velvetina::ToolRowRegistry::global().forEachButton([&](const velvetina::ButtonRow& row) {
            for (vel::Button* b : pressable) {
                if (b->onClickOperation != row.operation || (panelOnly && !inPanel(*b))) continue;
                if (!velvetina::withinReach(engine, *b)) continue;
                found = b;
                return false;
            }
            return true;
        });
        if (found) break;
    }
    return found;
}

vel::Vec3 at(vel::Vec2 p) { return {p.x, p.y, 0}; }

}  // namespace

void ToolHint::start() {
    // A delay that is not a number of seconds from 0 up is one warning and keeps the built-in one.
    if (auto* settings = engine().service<vel::Settings>())
        delay = settings->getFloat("hints.delay", delay, vel::SettingRange{0});
    idleSince_ = engine().time().time;
    if (!hand) return;
    hand->setParent(nullptr);
    hand->setActive(false);
}

bool ToolHint::busy() const {
    auto* input = engine().system<vel::InputSystem>();
    if (input && (input->pointerPressed() || input->pointerHeld() || input->pressedObject())) return true;
    level3* level = level3::Instance();
    return level && level->handIndi && level->handIndi->activeInHierarchy();  // one hand at a time
}

// The tool offered last among those offered now; else the first of them.
vel::GameObject* ToolHint::focusedTool() {
    std::vector<vel::GameObject*> tools = velvetina::offeredTools(engine());
    std::erase_if(tools, [](vel::GameObject* t) {
        return !velvetina::useOf(*t) || t->require<level3DragTool>().isDone;  // gliding home
    });
    vel::GameObject* fresh = nullptr;
    vel::GameObject* focused = nullptr;
    for (vel::GameObject* t : tools) {
        if (!contains(lastOffered_, t)) fresh = t;
        if (t == focus_) focused = t;
    }
    lastOffered_.assign(tools.begin(), tools.end());
    vel::GameObject* pick = fresh ? fresh : focused ? focused : tools.empty() ? nullptr : tools.front();
    focus_ = pick;
    return pick;
}

ToolHint::Move ToolHint::whatToShow(double now) {
    Move move;
    if (vel::GameObject* tool = focusedTool()) {
        move.object = tool;
        move.tool = true;
        move.from = tool->transform().position();
        if (velvetina::useOf(*tool) == velvetina::PressKind::drag) {
            vel::GameObject* target = nearestTarget(engine(), *tool);
            if (!target) return {};  // nothing to show it on yet
            move.drag = true;
            move.to = target->transform().position();
        }
        return move;
    }
    // Grids and pictures are looked for a few times a second: they wait longer than that anyway.
    if (now - lookedAt_ >= kLookEvery) {
        lookedAt_ = now;
        gridFound_ = gridMove();
        gridObject_.reset(gridFound_.object);
    }
    if (!gridObject_) return {};
    move = gridFound_;
    move.object = gridObject_.get();
    return move;
}

ToolHint::Move ToolHint::gridMove() {
    Move move;
    vel::GameObject* piece = nullptr;
    vel::GameObject* place = nullptr;
    if (velvetina::findDrop(engine(), [](const vel::GameObject&) { return false; }, piece, place)) {
        move.object = piece;
        move.from = at(piece->require<vel::Image>().rectWorld().center());
        move.to = at(velvetina::colliderCentre(*place));
        move.drag = true;
        return move;
    }
    if (vel::Button* item = gridItem(engine())) {
        move.object = &item->gameObject();
        move.from = at(item->rectWorld().center());
    }
    return move;
}

void ToolHint::update() {
    if (!hand) return;
    double now = engine().time().time;
    if (delay <= 0 || busy()) {
        idleSince_ = now;
        hide();
        return;
    }
    Move move = whatToShow(now);
    if (move.object != watched_) {
        watched_ = move.object;
        idleSince_ = now;
        hide();
    }
    if (!move.object || showing_) return;
    float wait = !move.tool && !shownGridHint_ ? std::min(delay, kFirstGridDelay) : delay;
    if (now - idleSince_ < wait) return;
    show(move);
}

void ToolHint::show(const Move& move) {
    showing_ = true;
    if (!move.tool) shownGridHint_ = true;
    if (move.drag) velvetina::showDrag(*hand, move.from, move.to, *this);
    else velvetina::showTap(*hand, move.from, *this);
}

void ToolHint::hide() {
    if (!showing_) return;
    showing_ = false;
    velvetina::hideHand(*hand);
}
