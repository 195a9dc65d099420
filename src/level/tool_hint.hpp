#pragma once
// Help for a child who waits: once a tool has been offered and nothing has touched the screen for
// a while (the "hints.delay" setting in seconds, 0 for never), a hand shows the move, from the tool
// to its target, or taps a tool that is pressed. It hides at the next touch. It only shows; it
// changes no step.

#include "platform/core/component.hpp"

class ToolHint : public vel::Behaviour {
    VEL_COMPONENT(ToolHint)
public:
    static constexpr float kDefaultDelay = 5.0f;

    // The hand: its origin is the fingertip.
    VEL_FIELD(vel::Ref<vel::GameObject>, hand);
    // Seconds of waiting before the hint, unless the settings say otherwise.
    VEL_FIELD(float, delay, kDefaultDelay);

    void start() override;
    void update() override;

    bool showing() const { return showing_; }

private:
    void show(vel::GameObject& tool);
    void hide();

    const vel::GameObject* watched_ = nullptr;  // compared only, never followed
    double idleSince_ = 0;
    bool showing_ = false;
};
