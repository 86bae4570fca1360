#pragma once
// PlayerSettings: the player's own settings (music and sound volume, mute, full screen, language, motion
// and text size), kept
// in the plain-text file "settings.ini" in the settings folder (Application::configPath) and never
// inside the save's dictionary. Read once at start-up and applied; each change from the settings panel,
// the consent dialog's language switch or the window's full-screen key applies at once and rewrites the
// file whole (temporary file, flush, rename). A damaged or unknown entry falls back to its default with
// one warning line (the first few; then one line counts the rest); a missing file is a first start and
// gets the defaults silently. A file found in the data folder, where earlier versions kept it, is moved
// to the settings folder once. Written only by the copy of the game holding the data folder's lock.
//
// File format: one "name = value" a line; blank lines and lines starting with '#' or ';' are skipped.
//   music_volume, sound_volume  whole numbers 0 to 100 (percent)
//   mute, fullscreen            true or false
//   language                    zh or en; absent until the player picks one, the locale's language
//                               (Chinese for any Chinese, English for any other, Chinese for none)
//   reduced_motion              true or false; absent until the player picks one, the system's wish
//                               (a page's prefers-reduced-motion; off elsewhere)
//   text_size                   normal or large (every button and label kLargeTextScale times as big)
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "eng/component.h"
#include "eng/object.h"
#include "present/Language.h"
#include "shell/IStartUp.h"

namespace rb {

struct SettingsValues {
    int musicVolume = 100;  // percent
    int soundVolume = 100;
    bool mute = false;
    bool fullscreen = false;
    std::optional<Language> language;   // none: the locale's
    std::optional<bool> reducedMotion;  // none: the system's wish
    bool largeText = false;
    bool operator==(const SettingsValues&) const = default;
};

class PlayerSettings : public eng::Component, public IStartUp {
    RB_COMPONENT(PlayerSettings)
public:
    static constexpr const char* kFileName = "settings.ini";
    static constexpr int kVolumeStep = 10;
    static constexpr float kLargeTextScale = 1.25f;
    // A settings file is a few lines; anything larger is not read.
    static constexpr std::uintmax_t kMaxFileBytes = 64 * 1024;
    // Warnings about the file's lines logged at start-up; the rest are counted in one line.
    static constexpr std::size_t kMaxWarnings = 10;

    // The live settings service (on the boot object), set by StartUp; null in a scene opened alone.
    static inline eng::Ref<PlayerSettings> Current;
    // What the command line chose for this run (--lang, --window, --fullscreen): used instead of the
    // file's value at start-up, and not written to the file unless the player changes it in the panel.
    static inline std::optional<Language> languageFromCommandLine;
    static inline bool windowFromCommandLine = false;

    SettingsValues values;
    std::string filePath;  // set by StartUp

    // Reads the file (moving it from the data folder first if it is there) and applies every setting.
    void StartUp() override;

    // Each applies at once and saves; volumes are clamped to 0..100.
    void SetMusicVolume(int percent);
    void SetSoundVolume(int percent);
    void SetMute(bool on);
    void SetFullscreen(bool on);
    void SetLanguage(Language l);
    void SetReducedMotion(bool on);
    void SetLargeText(bool on);
    // What applies now: the player's choice, else the system's wish.
    bool ReducedMotion() const;
    // Full screen switched at the window (F11): kept like the panel's choice; the window is already so.
    void KeepFullscreen(bool on);

    // Rewrites the file from `values`; a failure is one warning line (the settings still apply).
    bool Save();

    // The values of a file's text, every damaged or unknown entry left at its default with one line in
    // *warnings, each beginning with `where` and the line number.
    static SettingsValues Parse(std::string_view text, const std::string& where,
                                std::vector<std::string>* warnings);
    static std::string Format(const SettingsValues& v);
    // The level a source plays at: 0 when muted, else the percentage as 0..1.
    static float Level(int percent, bool mute) { return mute ? 0.0f : float(percent) / 100.0f; }

private:
    // Where the file is read and written from now on: the settings folder's, once any file of the
    // data folder is moved there; the data folder's when the move failed (with one warning).
    std::string settingsFile();
    void applyAudio();
    void applyLooks() const;
    void changed();
};

}  // namespace rb
