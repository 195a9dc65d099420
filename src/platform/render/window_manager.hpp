#pragma once
// Whether a window manager looks after a window. Fullscreen through SDL asks the window manager;
// on an X display without one the request goes unanswered, and the window must cover the screen
// by itself.

struct SDL_Window;

namespace vel {

// False only on an X display that has no window manager running.
bool windowManagerRuns(SDL_Window* window);

}  // namespace vel
