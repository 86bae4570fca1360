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
    // Where the player's settings live. The program's start-up names it when the data directory is the
    // XDG default; unnamed it is the data directory itself, so a run given one folder (a test, a demo,
    // --data-dir, a page) keeps everything there. Not made until something is written there.
    static std::string configPath();
    static void setConfigPath(std::string dir);
    // $XDG_CONFIG_HOME/rollingbits when that is an absolute path, else ~/.config/rollingbits.
    static std::string defaultConfigPath();
    // Said by whoever wrote a file in the data directory, once the file is complete; a backend that
    // keeps the directory elsewhere too (a browser's storage) copies it there from the hook.
    static void dataWritten(const std::string& path);
    static void setDataWrittenHook(std::function<void(const std::string&)> hook);
    // Said by the game once the player has agreed that it keeps their progress (at the consent dialog,
    // or when a saved consent is read); a backend whose storage the system may clear (a browser's) asks
    // then to keep it.
    static void storageConsented();
    static void setStorageConsentHook(std::function<void()> hook);
    // Said by the game whenever it starts showing its texts in a language ("zh-CN", "en"); a page marks
    // its document with it.
    static void languageShown(const std::string& tag);
    static void setLanguageHook(std::function<void(const std::string&)> hook);

    // Full screen, where a window backend has said how to switch it; without one the wish is only
    // remembered (headless runs), so a setting can still be shown and stored.
    static bool fullscreen();
    static void setFullscreen(bool on);
    // The window backend's side; empty functions when the window goes.
    static void setFullscreenControl(std::function<void(bool)> set, std::function<bool()> get);
    // Said by a window backend when the player switched full screen at the window itself (a key), not
    // through setFullscreen; the listener (the settings, which keep the choice) hears the new state.
    static void fullscreenSwitchedAtWindow(bool on);
    static void setFullscreenListener(std::function<void(bool)> listener);

    // Interface motion kept down (the player's setting, else the system's wish): interface animations
    // show their end at once. The game's own motion (the balls) is not touched by it.
    static bool reducedMotion();
    static void setReducedMotion(bool on);
    // The system's own wish (a page's prefers-reduced-motion), said by a backend that knows it; the
    // settings take it while the player has not chosen.
    static bool systemPrefersReducedMotion();
    static void setSystemPrefersReducedMotion(bool on);

    static const char* version();
    // The language the device is set to, as "zh-CN", "en-US", ...: localeLanguage(), or "en-US" when
    // that names none.
    static std::string systemLanguage();
    // The language the locale names, as "zh-CN", "en-US", ...; empty when it names none (the C or POSIX
    // locale, or nothing set). From the environment unless a backend that knows better (a page, from
    // the browser's language) has set it.
    static std::string localeLanguage();
    static void setLocaleLanguage(std::string tag);
    // The language the locale variables name, taken as POSIX does: the first of LC_ALL, LC_MESSAGES
    // and LANG that is set and not empty decides; null stands for unset.
    static std::string localeLanguageOf(const char* lcAll, const char* lcMessages, const char* lang);
};

}  // namespace eng
