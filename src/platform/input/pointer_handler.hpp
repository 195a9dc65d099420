#pragma once
// Pointer callbacks on colliders. A behaviour that wants them also derives from PointerHandler:
//   class Tool : public vel::Behaviour, public vel::PointerHandler { ... };
// Only objects with such a behaviour can take a press on their collider (see InputSystem).

namespace vel {

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    // The pointer went down on the object's collider.
    virtual void onPointerDown() {}
    // Every frame after the press while the pointer is held, wherever it is.
    virtual void onPointerDrag() {}
    // The pointer that went down on the object was released, wherever it is.
    virtual void onPointerUp() {}
};

}  // namespace vel
