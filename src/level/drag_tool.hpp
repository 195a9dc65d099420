#pragma once
// The drag behaviour of every salon tool and of every tool's contact sensor. A press, a
// release and a contact do what the rows of the tool tables (tool_rows.hpp) say for the
// object's name or tag; every object also gets the general behaviour: click sound, pulse off,
// following the pointer while held, gliding back to where it was pressed after a release.

#include "platform/core/engine.hpp"
#include "platform/input/pointer_handler.hpp"

#include <vector>

class level3DragTool : public vel::Behaviour, public vel::PointerHandler {
    VEL_COMPONENT(level3DragTool)
public:
    static constexpr float kGlideStep = 0.3f;  // world units per frame

    // Set by the level controller when the tool's step completes: no dragging, no release.
    VEL_FIELD(bool, isStop, false);
    // Gliding back to startPos after a release.
    VEL_FIELD(bool, isDone, false);

    void start() override;
    void update() override;
    void onPointerDown() override;
    void onPointerDrag() override;
    void onPointerUp() override;
    void onContactBegin(vel::Collider& other) override;
    void onContactStay(vel::Collider& other) override;

    // Where a release sends the object back: its position at start or at the last press.
    vel::Vec3 homePosition() const { return startPos; }

private:
    vel::Vec3 startPos{};
};

namespace velvetina {

// A tool's contact sensor: child 0 of a tool, with a drag behaviour of its own.
bool isToolSensor(const vel::GameObject& object);

// A tool the game offers now: an active object with a drag behaviour (not a tool's sensor)
// whose box collider is enabled and whose isStop is clear. Self-play and the designers' aids
// both read the offer from here.
bool isOfferedTool(const vel::GameObject& object);

// The offered tools of the loaded scene, in scene order.
std::vector<vel::GameObject*> offeredTools(vel::Engine& engine);

}  // namespace velvetina
