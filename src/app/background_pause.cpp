/*
 * Turns SDL's app and window events into one paused state. Repeated events collapse in set(),
 * which passes real changes on to the sound and remembers a return until takeResumed() collects
 * it.
 */
#include "app/background_pause.hpp"

#include "platform/audio/audio_system.hpp"
#include "platform/system/log.hpp"

namespace vel::app {

void BackgroundPause::observe(const SDL_Event& event) {
    switch (event.type) {
        // Both events may arrive for one trip to the background; the second changes nothing.
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND: set(true); break;
        case SDL_APP_DIDENTERFOREGROUND: set(false); break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_HIDDEN:
                case SDL_WINDOWEVENT_MINIMIZED: set(true); break;
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED: set(false); break;
                default: break;
            }
            break;
        default: break;
    }
}

// Reading clears the flag, so only one caller can act on each return.
bool BackgroundPause::takeResumed() {
    bool resumed = resumed_;
    resumed_ = false;
    return resumed;
}

void BackgroundPause::set(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    // Raised only by a real change from paused, so the shown event of a new window does not count
    // as a return.
    if (!paused) resumed_ = true;
    if (audio_) audio_->setPaused(paused);
    log::debug("game {}", paused ? "paused in the background" : "back from the background");
}

}  // namespace vel::app
