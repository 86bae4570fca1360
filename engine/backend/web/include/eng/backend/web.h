#pragma once
// The browser backend: a WebGL 2 canvas (#canvas) drawn by the shared GL renderer, the page's
// mouse, touch and keys, sound on the page's audio once the player first touches it, and the files of
// the save directory kept in the browser's IndexedDB, one record each.
// Nothing of the browser toolchain shows here.
//
// The program's loop runs from the browser's frame callback: runFrames() hands it over and returns.
// With nothing due it asks for no callbacks until input, a page event or the next due timer; while the
// page is hidden the game pauses and its sound rests. A lost WebGL context is rebuilt on its return.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "eng/platform.h"

namespace eng {

class WebPlatform : public Platform {
public:
    // The canvas, or null with the reason (no WebGL 2, the renderer did not start).
    static std::unique_ptr<WebPlatform> create(std::string* why);
    ~WebPlatform() override;

    // Connects an engine: screen size, the sound output, the log lines into the page (window.rbLog),
    // each kept file stored after its writes, and full screen for the settings.
    void attach(Engine& engine);

    bool headless() const override { return false; }
    void pollEvents(Engine& engine) override;
    double waitForFrame() override;
    double waitIdle(double seconds, bool* woken) override;
    void present(Engine& engine) override;
    bool screenshot(const std::string& path, std::string* why) override;
    float pixelsPerWindowUnit() const override;
    float smallestCaptionPixels() const override;

    // Calls `frame` from every browser frame callback until it returns false, then `done`. Returns
    // at once: the browser owns the loop from here on.
    static void runFrames(std::function<bool()> frame, std::function<void()> done);

    // The program's end as the page sees it: window.rbExit holds the exit code.
    static void reportExit(int code);
    // The card the page shows once the game ended by itself ("exit": the player left; "decline": the
    // privacy notice was declined): a page cannot close itself, so it says so and offers a new start.
    static void showEndCard(const char* kind);

    // The save directory, filled from the browser's storage before the program started.
    static const char* dataDir();
    // The browser's language (navigator.language), as "zh-CN", "en-US", ...; empty when it gives none.
    static std::string pageLanguage();

    // What to store when a file is written over the copy in the browser's storage, which another tab
    // of the game may have written since this one read it: the bytes to store instead of `written`,
    // or none to store `written` as it is; a stored copy that is damaged is kept aside first.
    struct Merged {
        std::optional<std::string> bytes;
        bool storedDamaged = false;
    };
    using FileMerge = std::function<Merged(std::string_view stored, std::string_view written)>;
    // A file of the save directory (a plain name) the browser's storage keeps, each file on its own
    // record, after every write of it; other files stay in this page only.
    static void keepFile(const std::string& name, FileMerge merge = nullptr);

    struct Impl;

private:
    explicit WebPlatform(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
