/*
 * Turns one SDL event at a time into a feed call on the input system and tells the caller whether
 * the event was used. Mouse and touch end in the same pointer calls. Touch first goes through a
 * file-wide record of one followed finger, set by its down event and cleared by its up event, so
 * the record is shared by whatever input systems are fed here.
 */
#include "platform/input/sdl_input.hpp"

#include "platform/input/input_system.hpp"

namespace vel {

namespace {
// The finger being followed as the pointer; -1 when none.
SDL_FingerID trackedFinger = -1;
bool fingerDown = false;

// SDL gives finger positions as fractions of the window: (0.5, 0.25) in an 800 x 600 window
// becomes (400, 150), the units mouse events use.
Vec2 fingerPosition(const SDL_TouchFingerEvent& finger, const InputSystem& input) {
    Vec2 window = input.windowSize();
    return {finger.x * window.x, finger.y * window.y};
}
}  // namespace

bool translateSdlEvent(const SDL_Event& event, InputSystem& input) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return false;
            input.feedPointerDown({static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
            return true;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return false;
            input.feedPointerUp({static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
            return true;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) return false;
            input.feedPointerMove({static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)});
            return true;
        case SDL_FINGERDOWN:
            if (fingerDown) return false;  // only the first finger is the pointer
            fingerDown = true;
            trackedFinger = event.tfinger.fingerId;
            input.feedPointerDown(fingerPosition(event.tfinger, input));
            return true;
        case SDL_FINGERMOTION:
            // Once the followed finger lifts, others still down do not take over; the next finger
            // to go down does.
            if (!fingerDown || event.tfinger.fingerId != trackedFinger) return false;
            input.feedPointerMove(fingerPosition(event.tfinger, input));
            return true;
        case SDL_FINGERUP:
            if (!fingerDown || event.tfinger.fingerId != trackedFinger) return false;
            fingerDown = false;
            input.feedPointerUp(fingerPosition(event.tfinger, input));
            return true;
        case SDL_KEYDOWN:
            // A held key repeats its down event, which would otherwise feed back many times for
            // one press.
            if (event.key.repeat) return false;
            if (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK) {
                input.feedBack();
                return true;
            }
            return false;
        case SDL_QUIT:
            input.feedQuit();
            return true;
        default: return false;
    }
}

}  // namespace vel
