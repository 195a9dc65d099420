#pragma once
// Reading the drawn screen. A sequence that waited for vel::drawnFrame() reads the frame that
// was just drawn:
//
//   co_await vel::drawnFrame();
//   vel::RgbImage shot = engine().service<vel::ScreenCapture>()->captureScreen();

#include "platform/core/math.hpp"
#include "platform/system/image.hpp"

namespace vel {

class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;
    // The last drawn frame: the whole screen (window or offscreen surface) in its real pixels,
    // RGB24, rows top to bottom. Empty (not valid()) when no frame has been drawn with pixels.
    virtual RgbImage captureScreen() const = 0;
    // The screen's size in pixels.
    virtual Vec2 screenSize() const = 0;
};

}  // namespace vel
