#pragma once
// The browser backend: a WebGL 2 canvas (#canvas) drawn by the shared GL renderer, the page's
// mouse, touch and keys, sound on the page's audio once the player first touches it, and the save
// directory kept in the browser's IndexedDB. Nothing of the browser toolchain shows here.
//
// The program's loop runs from the browser's frame callback: runFrames() hands it over and returns.
#include <functional>
#include <memory>
#include <string>

#include "eng/platform.h"

namespace eng {

class WebPlatform : public Platform {
public:
    // The canvas, or null with the reason (no WebGL 2, the renderer did not start).
    static std::unique_ptr<WebPlatform> create(std::string* why);
    ~WebPlatform() override;

    // Connects an engine: screen size, the sound output, the log lines into the page (window.rbLog),
    // the save directory's sync after every write, and full screen for the settings.
    void attach(Engine& engine);

    bool headless() const override { return false; }
    void pollEvents(Engine& engine) override;
    double waitForFrame() override;
    void present(Engine& engine) override;
    bool screenshot(const std::string& path, std::string* why) override;
    float pixelsPerWindowUnit() const override;

    // Calls `frame` from every browser frame callback until it returns false, then `done`. Returns
    // at once: the browser owns the loop from here on.
    static void runFrames(std::function<bool()> frame, std::function<void()> done);

    // The program's end as the page sees it: window.rbExit holds the exit code.
    static void reportExit(int code);

    // The save directory the page mounted and filled from IndexedDB before the program started.
    static const char* dataDir();
    // The browser's language (navigator.language), as "zh-CN", "en-US", ...; empty when it gives none.
    static std::string pageLanguage();

    struct Impl;

private:
    explicit WebPlatform(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
