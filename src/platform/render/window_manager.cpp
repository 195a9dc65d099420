/*
 * Asks the X server for the property by which a running window manager announces itself. Where
 * that cannot be asked, because the window is null, its details are unavailable or it is not on
 * X11, the answer is true.
 */
#include "platform/render/window_manager.hpp"

#include <SDL.h>
#include <SDL_syswm.h>

#if VEL_HAS_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace vel {

bool windowManagerRuns([[maybe_unused]] SDL_Window* window) {
#if VEL_HAS_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    Display* display = info.info.x11.display;
    // A running window manager names its check window on the root (EWMH).
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    // The lookup does not create the atom, so None means no client has ever named it on this
    // server.
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                                    &count, &left, &data);
    bool found = status == Success && type == XA_WINDOW && count == 1;
    if (data) XFree(data);
    return found;
#else
    return true;
#endif
}

}  // namespace vel
