// The browser's back (a phone's back key) as the page reports it: the same back key the input
// reads from Escape and from Android's back button.

#ifdef __EMSCRIPTEN__
#include <SDL.h>
#include <emscripten.h>

#include <initializer_list>

extern "C" EMSCRIPTEN_KEEPALIVE void page_press_back() {
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = SDLK_AC_BACK;
        event.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
        SDL_PushEvent(&event);
    }
}
#endif
