/*
 * Drives a FrameLoop by a plain loop on the desktop, or by a browser callback that finds the loop
 * in a global, since runFrameLoop has already returned by then.
 */
#include "platform/system/frame_loop.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdio>
#endif

namespace vel {

#ifdef __EMSCRIPTEN__

namespace {

std::unique_ptr<FrameLoop> running;

bool firstFrameTold = false;

void browserFrame() {
    if (running && running->frame()) {
        if (!firstFrameTold) {
            firstFrameTold = true;
            EM_ASM({ if (Module.onFirstFrame) Module.onFirstFrame(); });
        }
        return;
    }
    // Stops the callback before finish and reset, so no frame is asked of a finished loop; the
    // status is taken before the loop is deleted.
    emscripten_cancel_main_loop();
    int status = running ? running->finish() : 0;
    running.reset();
    std::fflush(stdout);
    EM_ASM({ if (Module.onGameEnded) Module.onGameEnded($0); }, status);
}

}  // namespace

bool framesPacedByHost() { return true; }

int runFrameLoop(std::unique_ptr<FrameLoop> loop) {
    running = std::move(loop);
    // 0 frames a second: the browser's animation frames. Main returns; the runtime stays.
    emscripten_set_main_loop(browserFrame, 0, 0);
    return 0;
}

#else

bool framesPacedByHost() { return false; }

int runFrameLoop(std::unique_ptr<FrameLoop> loop) {
    while (loop->frame()) {
    }
    return loop->finish();
}

#endif

}  // namespace vel
