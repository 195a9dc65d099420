#pragma once
// The game stops while nobody can see it: a minimised or hidden window, a hidden browser page, a
// phone app sent to the background. Frames stop stepping the engine, so sequences, tweens and
// timers stand still, and the sound is paused; all of it goes on where it was on return.

#include <SDL_events.h>

namespace vel {
class AudioSystem;
}

namespace vel::app {

class BackgroundPause {
public:
    void setAudio(AudioSystem* audio) { audio_ = audio; }
    // Looks at every event; the events go on to their other handlers too.
    void observe(const SDL_Event& event);
    bool paused() const { return paused_; }
    // True once after the game came back: the frame clock starts again.
    bool takeResumed();

private:
    void set(bool paused);

    AudioSystem* audio_ = nullptr;
    bool paused_ = false;
    bool resumed_ = false;
};

}  // namespace vel::app
