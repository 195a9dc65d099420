#include "level/tool_hint.hpp"

#include "level/drag_tool.hpp"
#include "level/tool_use.hpp"
#include "platform/input/input_system.hpp"
#include "platform/storage/settings.hpp"
#include "shell/pointing_hand.hpp"

#include <limits>

namespace {

// The first offered tool a player can use.
vel::GameObject* offeredTool(vel::Engine& engine) {
    for (vel::GameObject* tool : velvetina::offeredTools(engine))
        if (velvetina::useOf(*tool)) return tool;
    return nullptr;
}

// The target nearest the tool's sensor.
vel::GameObject* nearestTarget(vel::Engine& engine, vel::GameObject& tool) {
    vel::GameObject& sensor = velvetina::sensorOf(tool);
    vel::Vec3 from = sensor.transform().position();
    vel::GameObject* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (const auto& target : velvetina::targetsFor(engine, tool, sensor)) {
        vel::Vec3 d = target.object->transform().position() - from;
        float distance = d.x * d.x + d.y * d.y;
        if (distance < bestDistance) bestDistance = distance, best = target.object;
    }
    return best;
}

}  // namespace

void ToolHint::start() {
    if (auto* settings = engine().service<vel::Settings>()) delay = settings->getFloat("hints.delay", delay);
    idleSince_ = engine().time().time;
    if (hand) hand->setActive(false);
}

void ToolHint::update() {
    if (!hand) return;
    double now = engine().time().time;
    auto* input = engine().system<vel::InputSystem>();
    if (input && (input->pointerPressed() || input->pointerHeld())) {
        idleSince_ = now;
        hide();
        return;
    }
    vel::GameObject* tool = offeredTool(engine());
    if (tool != watched_) {
        watched_ = tool;
        idleSince_ = now;
        hide();
    }
    if (!tool || showing_ || delay <= 0 || now - idleSince_ < delay) return;
    show(*tool);
}

void ToolHint::show(vel::GameObject& tool) {
    vel::Vec3 at = tool.transform().position();
    auto use = velvetina::useOf(tool);
    vel::GameObject* target = use == velvetina::PressKind::drag ? nearestTarget(engine(), tool) : nullptr;
    if (use == velvetina::PressKind::drag && !target) return;  // nothing to show it on yet
    showing_ = true;
    if (target) velvetina::showDrag(*hand, at, target->transform().position(), *this);
    else velvetina::showTap(*hand, at, *this);
}

void ToolHint::hide() {
    if (!showing_) return;
    showing_ = false;
    velvetina::hideHand(*hand);
}
