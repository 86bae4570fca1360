#pragma once
// The window backend: an SDL window with an OpenGL renderer, pointer/touch/key input and the sound
// device. Nothing of SDL or OpenGL shows here.
//
// Frames are drawn only when something changed (see present); the game runs in fixed steps, as many a
// frame as the real time since the last one holds (FrameLoop).
#include <memory>
#include <string>

#include "eng/platform.h"

namespace eng {

struct WindowOptions {
    int width = 0, height = 0;  // 0: a size that fits the display
    bool fullscreen = false;
    std::string title = "Rolling Bits";
    // A PNG for the window's own icon (empty: the desktop's default). A missing or unreadable file is
    // one information line.
    std::string icon;
    // Busy frames paced to the display: by its swaps where the driver makes them wait, else held to
    // the display's refresh rate. Off: as fast as the frames go (benchmarks), or maxFps.
    bool vsync = true;
    // Frames a second at most (0: the display's pace alone); below the display's rate it holds the
    // window at that rate (--max-fps).
    int maxFps = 0;
    bool audio = true;  // open the sound device
    // Draw and swap every frame, changed or not (the reference for the idle cost; also set by the
    // environment variable RB_DRAW_EVERY_FRAME=1).
    bool drawEveryFrame = false;
};

class SdlPlatform : public Platform {
public:
    // A window, or null with the reason (no display, no OpenGL 3.3, ...).
    static std::unique_ptr<SdlPlatform> create(const WindowOptions& options, std::string* why);
    ~SdlPlatform() override;

    // Connects to an engine: its screen size follows the window and its audio plays on the sound
    // device, opened once the first frame of a settled scene (none loading or starting) is shown (one
    // information line and silence when there is none). The engine must outlive that frame or this
    // platform.
    void attach(Engine& engine);

    bool headless() const override { return false; }
    void pollEvents(Engine& engine) override;
    double waitForFrame() override;
    double waitIdle(double seconds, bool* woken) override;
    // Draws and swaps only when the frame differs from the one on screen or a redraw was asked for.
    void present(Engine& engine) override;
    // Frames drawn and swapped by present() so far.
    unsigned long long framesDrawn() const;
    bool screenshot(const std::string& path, std::string* why) override;
    float pixelsPerWindowUnit() const override;
    float smallestCaptionPixels() const override;

    void setFullscreen(bool on);
    bool fullscreen() const;
    // A message the player must see before the game goes on (or ends), in a box over the window; waits
    // for it to be closed. False when no box could be shown.
    bool showMessage(const std::string& title, const std::string& text);
    bool audioOpen() const;
    // Opens the sound device now if attach() left it for the first frame (done by present()).
    void openAudio();
    // Frame drawing only, without swapping or input (benchmarks): the scene and interface, or a clear.
    void drawFrame(Engine& engine);
    void drawClearOnly(Engine& engine);
    void swap();
    // Waits for the GPU to finish (benchmarks).
    void finish();
    // Draw calls of the last frame drawn (tests: instancing keeps them flat as machines grow).
    int drawCalls() const;

    struct Impl;

private:
    explicit SdlPlatform(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
