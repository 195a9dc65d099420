#pragma once
// Help for a child who waits: once something can be used and nothing has touched the screen for
// a while (the "hints.delay" setting in seconds, 0 for never), a hand shows the move on what the
// child can use now: from the tool last offered to its target (or to the place that opens once
// it is held), a tap on a tool that is pressed, a grid item's tap or a picture's way onto the
// doll when no tool is offered. At the start of a grid phase the first hint comes at once. The
// hand hides at the next touch, while anything is held and while the level shows its own hand.
// It only shows; it changes no step.

#include "platform/core/component.hpp"

#include <vector>

class ToolHint : public vel::Behaviour {
    VEL_COMPONENT(ToolHint)
public:
    static constexpr float kDefaultDelay = 5.0f;
    // Seconds before the first hint on a grid item or picture, at the start of a grid phase.
    static constexpr float kFirstGridDelay = 1.0f;
    // Seconds between looks for a grid item or picture to show (a tool offered is seen at once).
    static constexpr double kLookEvery = 0.25;

    // The hand: its origin is the fingertip. It becomes a root of the scene, last, so it draws
    // over every panel.
    VEL_FIELD(vel::Ref<vel::GameObject>, hand);
    // Seconds of waiting before the hint, unless the settings say otherwise.
    VEL_FIELD(float, delay, kDefaultDelay);

    void start() override;
    void update() override;

    bool showing() const { return showing_; }
    // What the hand shows now (a tool, a button or a picture); null while hidden.
    const vel::GameObject* pointsAt() const { return showing_ ? watched_ : nullptr; }

    // What there is to show: the object to use and, for a drag, where it goes.
    struct Move {
        vel::GameObject* object = nullptr;
        vel::Vec3 from{};
        vel::Vec3 to{};
        bool drag = false;
        bool tool = false;  // a salon tool (else a grid item or a picture)
    };

private:
    Move whatToShow(double now);
    Move gridMove();
    vel::GameObject* focusedTool();
    bool busy() const;
    void show(const Move& move);
    void hide();

    const vel::GameObject* watched_ = nullptr;          // compared only, never followed
    std::vector<const vel::GameObject*> lastOffered_;   // compared only
    const vel::GameObject* focus_ = nullptr;            // the tool offered last (compared only)
    double idleSince_ = 0;
    bool showing_ = false;
    bool shownGridHint_ = false;
    // The last look for a grid item or picture: what it found, while that still exists.
    double lookedAt_ = -1e9;
    vel::Ref<vel::GameObject> gridObject_;
    Move gridFound_;
};
