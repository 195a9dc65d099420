#include "level/tool_hint.hpp"

#include "level/drag_tool.hpp"
#include "level/tool_use.hpp"
#include "platform/input/input_system.hpp"
#include "platform/storage/settings.hpp"
#include "platform/tween/tweens.hpp"

#include <limits>

namespace {

constexpr float kMoveTime = 1.4f;  // seconds from the tool to its target
constexpr float kTapTime = 0.45f;  // seconds of one dip of a tap
constexpr float kTapDip = 0.25f;   // world units a tap dips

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
    vel::Vec3 start{at.x, at.y, hand->transform().position().z};
    auto use = velvetina::useOf(tool);
    vel::GameObject* target = use == velvetina::PressKind::drag ? nearestTarget(engine(), tool) : nullptr;
    if (use == velvetina::PressKind::drag && !target) return;  // nothing to show it on yet
    showing_ = true;
    hand->setActive(true);
    hand->transform().setPosition(start);
    if (target) {
        vel::Vec3 to = target->transform().position();
        vel::tween::move(*hand, {to.x, to.y, start.z}, kMoveTime)
            .from(start)
            .ease(vel::Ease::easeInOutSine)
            .loop(vel::LoopType::loop)
            .owner(*this);
    } else {
        vel::tween::move(*hand, {start.x, start.y - kTapDip, start.z}, kTapTime)
            .from(start)
            .ease(vel::Ease::easeInOutSine)
            .loop(vel::LoopType::pingPong)
            .owner(*this);
    }
}

void ToolHint::hide() {
    if (!showing_) return;
    showing_ = false;
    vel::tweens(engine()).stop(*hand);
    hand->setActive(false);
}
