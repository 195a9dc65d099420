#pragma once
// Accessories dragged onto the doll: a picture in the panel on screen is pressed, a drag proxy
// takes its picture and follows the finger while the doll shows the view of the current panel,
// and touching the doll's slot of the same kind ("dress", "shoes", "crown", ...) puts the picture
// on the doll. Releasing hides the proxy and zooms the doll back out.

#include "level/station.hpp"
#include "platform/core/engine.hpp"
#include "platform/input/pointer_handler.hpp"

namespace velvetina::hair {

class Accessories : public Station {
    STATION(Accessories)
public:
    // The number of the picture being dragged.
    STATION_FIELD(int, decoNUmber, 0);
    // The object that holds the doll; its local position and scale are the doll's view.
    STATION_FIELD(vel::Ref<vel::GameObject>, CurrentGirl);

    // The proxy `obj` touched the doll's slot `collision` of its kind.
    void ApplyDress(vel::GameObject& obj, vel::GameObject& collision);
    // Tweens CurrentGirl to the view for the walk's panel `gridNumber` (close-up or whole doll).
    void zoomFor(int gridNumber);
    void zoomOut();

    // An accessory put on the doll.
    STATION_STEP(accessoryDone, "accessory");
};

// The doll's views while dragging.
struct DollView {
    vel::Vec3 position;
    float scale;
};
inline constexpr DollView kWholeDoll{{-5.43f, -2.41f, 0}, 0.46f};
inline constexpr DollView kCloseUp{{-5.43f, -6.82f, 0}, 0.68f};
// The close-up serves the panels of things worn on the head and neck.
DollView viewFor(int gridNumber);

}  // namespace velvetina::hair

// On every draggable picture (a UI image tagged "tool" named by its number, whose parent is
// named after the slot it dresses) and on the drag proxy (tagged "dummy"), which reports the
// proxy's contacts.
class Drag3 : public vel::Behaviour, public vel::PointerHandler {
    VEL_COMPONENT(Drag3)
public:
    static constexpr float kGlideSpeed = 700.0f;  // units per second back to startPos

    // The object itself stays put; only its proxy moves.
    VEL_FIELD(bool, isStop, false);
    // Gliding back to startPos.
    VEL_FIELD(bool, isDone, false);
    VEL_FIELD(vel::Ref<vel::GameObject>, dragged);

    void start() override;
    void update() override;
    void onPointerDown() override;
    void onPointerDrag() override;
    void onPointerUp() override;
    void onContactBegin(vel::Collider& other) override;

    vel::Vec3 startPosition() const { return startPos; }

private:
    void setScrolling(bool on);
    vel::Vec3 startPos{};
};
