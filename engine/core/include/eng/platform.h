#pragma once
// Platform: what the program's main loop needs of a backend (headless, or a window with sound).
// Backends feed input into the engine, pace the frames and show them.
#include <string>

namespace eng {

class Engine;

class Platform {
public:
    virtual ~Platform() = default;
    virtual bool headless() const = 0;
    // Feeds this moment's input to the engine; may request quit (window closed).
    virtual void pollEvents(Engine& engine) = 0;
    // Waits until the next frame is due (a window held to a frame rate) and gives the real seconds
    // since the last one; headless gives 0 and runs one step a frame (see FrameLoop).
    virtual double waitForFrame() = 0;
    // Blocks up to `seconds` for input or a window event, when the last frame shown drew nothing;
    // gives the real seconds slept (not counted in the next waitForFrame) and whether an event woke
    // it. Negative where the platform does not sleep (headless, a page, a window that is drawing).
    virtual double waitIdle(double /*seconds*/, bool* /*woken*/) { return -1; }
    // Shows the frame just simulated.
    virtual void present(Engine& engine) = 0;
    // Screen pixels per window unit: 1 headless; a high-DPI window's points or a page's CSS pixels
    // are larger than its pixels.
    virtual float pixelsPerWindowUnit() const { return 1; }
    // The font size of the smallest machine caption in the frame shown last, in screen pixels; 0 where
    // none was drawn (or nothing is drawn: headless).
    virtual float smallestCaptionPixels() const { return 0; }
    // Writes the last frame as a PNG; false with a reason when the backend cannot.
    virtual bool screenshot(const std::string& /*path*/, std::string* why) {
        if (why) *why = "no window to take a screenshot of";
        return false;
    }
};

}  // namespace eng
