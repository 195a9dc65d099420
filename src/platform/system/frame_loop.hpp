#pragma once
// Who calls the frames. On the desktop the program loops by itself; in the browser the page's
// animation frames call each frame, and the program's main returns while the game goes on.

#include <memory>

namespace vel {

class FrameLoop {
public:
    virtual ~FrameLoop() = default;
    // One frame; false when the run is over.
    virtual bool frame() = 0;
    // After the last frame: the run's exit status.
    virtual int finish() = 0;
};

// True where the display paces the frames (the browser's animation frames): no waiting between
// them is needed, and a loop of one's own would freeze the page.
bool framesPacedByHost();

// Runs `loop` until a frame returns false, then its finish(). On the desktop this returns finish()'s
// status. In the browser it returns 0 at once; the loop lives on, is finished and deleted after its
// last frame, and the status goes to the page's console.
int runFrameLoop(std::unique_ptr<FrameLoop> loop);

}  // namespace vel
