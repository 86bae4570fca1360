#pragma once
#include <functional>
#include <string>

namespace eng {

class Application {
public:
    // Ends the main loop after the current frame with this exit code.
    static void quit(int exitCode = 0);
    static bool isQuitting();
    static int exitCode();

    // The per-user data directory (created on first use). Set by the program's start-up.
    static const std::string& persistentDataPath();
    static void setPersistentDataPath(std::string dir);
    // The directory the XDG rules give for this user: $XDG_DATA_HOME/rollingbits when that is an
    // absolute path, else ~/.local/share/rollingbits.
    static std::string defaultDataPath();
    // Said by whoever wrote a file in the data directory, once the file is complete; a backend that
    // keeps the directory elsewhere too (a browser's storage) copies it there from the hook.
    static void dataWritten(const std::string& path);
    static void setDataWrittenHook(std::function<void(const std::string&)> hook);

    // Full screen, where a window backend has said how to switch it; without one the wish is only
    // remembered (headless runs), so a setting can still be shown and stored.
    static bool fullscreen();
    static void setFullscreen(bool on);
    // The window backend's side; empty functions when the window goes.
    static void setFullscreenControl(std::function<void(bool)> set, std::function<bool()> get);

    static const char* version();
    // The language the device is set to, as "zh-CN", "en-US", ... (from the locale).
    static std::string systemLanguage();
};

}  // namespace eng
