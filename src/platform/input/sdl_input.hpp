#pragma once
// Translation of SDL events into the input system's feed calls: mouse button 1, or the first
// finger (touch events; the mouse events SDL synthesises from touches are ignored), Escape
// and the Android back key, and quit.

#include <SDL.h>

namespace vel {

class InputSystem;

// Feeds `event` to `input`; false if the event is not one the input system takes.
bool translateSdlEvent(const SDL_Event& event, InputSystem& input);

}  // namespace vel
