/*
 * Turns the settings file into `values`, applies them to sound, window, text size and language,
 * and writes them back when the player changes something. StartUp settles `filePath` through
 * settingsFile, reads the file with Parse and then applies the result; the setters change
 * `values`, apply and call Save, which writes the text made by Format. `values` holds only what
 * the file says or the player chose, so a choice from the command line or the system's wish is
 * worked out beside it and does not slip into the file. A failed read or write costs a warning,
 * not the run: the settings in memory go on applying.
 */
#include "present/PlayerSettings.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <sstream>

#include "eng/application.h"
#include "eng/files.h"
#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/printable.h"
#include "eng/text.h"
#include "eng/ui/ui_system.h"
#include "present/AudioManager.h"
#include "present/TextManager.h"
#include "shell/DataFolderLock.h"

namespace rb {

namespace fs = std::filesystem;

namespace {

// A piece of the file quoted in a warning: control bytes and bytes that are no UTF-8 escaped, long
// pieces cut on a character boundary, so a damaged file cannot garble the log or the terminal.
std::string quoted(std::string_view s) {
    // Counted in bytes, not characters, so the cut can fall inside a character of several bytes.
    constexpr std::size_t kMax = 40;
    std::string_view piece = s.substr(0, kMax);
    if (s.size() > kMax) {
        // Takes off the trailing bytes of the form 10xxxxxx, then the lead byte they belonged to.
        // With E4 B8 AD cut after B8, the loop drops B8 and the next test drops E4. A whole
        // character of several bytes ending right at the cut goes too, which only shortens the
        // quote; an ASCII byte there stays.
        while (!piece.empty() && (static_cast<unsigned char>(piece.back()) & 0xC0) == 0x80)
            piece.remove_suffix(1);
        if (!piece.empty() && static_cast<unsigned char>(piece.back()) >= 0xC0) piece.remove_suffix(1);
    }
    return "\"" + eng::printable(piece) + (s.size() > kMax ? "..." : "") + "\"";
}

// Accepts digits only, and all of them: "50%" fails because the number ends before the text does,
// "-0" because of its sign, a number too big for int through `ec`, and "101" by range. An empty
// text already fails in from_chars, so front() is not reached for it.
std::optional<int> percentOf(std::string_view v) {
    int n = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || end != v.data() + v.size() || v.empty() || v.front() == '-' || n > 100)
        return std::nullopt;
    return n;
}

// Exact, lower-case match: "True" or "yes" gives no value, and the caller decides what to use
// instead.
std::optional<bool> flagOf(std::string_view v) {
    if (v == "true" || v == "1") return true;
    if (v == "false" || v == "0") return false;
    return std::nullopt;
}

// Writes the words flagOf reads, so a flag written by Format comes back as the same flag.
const char* onOff(bool b) {
    return b ? "true" : "false";
}

}  // namespace

// Starts from the defaults and lets each recognised line overwrite its field, so a setting the
// text lacks keeps its default and the last of two good lines wins. It touches no live state; the
// caller applies the result.
SettingsValues PlayerSettings::Parse(std::string_view text, const std::string& where,
                                     std::vector<std::string>* warnings) {
    SettingsValues v;
    const SettingsValues defaults;
    // `warnings` may be null, for a caller that wants the values only.
    auto warn = [&](std::size_t lineNo, const std::string& what) {
        if (warnings) warnings->push_back(where + " line " + std::to_string(lineNo) + ": " + what);
    };
    eng::forEachNameValue(text, "#;", [&](const eng::NameValueLine& line) {
        const std::size_t lineNo = line.number;
        if (!line.hasEquals) {
            warn(lineNo, quoted(line.text) + " is not a setting (name = value); ignored.");
            return true;
        }
        const std::string_view name = line.name, value = line.value;
        // The fallback is assigned, not just left in place, because an earlier line may have set
        // the field: "mute = true" followed by "mute = x" ends at the default, and the volumes do
        // the same.
        auto volume = [&](int& field, int fallback) {
            if (auto p = percentOf(value)) {
                field = *p;
            } else {
                field = fallback;
                warn(lineNo, std::string(name) + " " + quoted(value) +
                                 " is not a whole number from 0 to 100; using " + std::to_string(fallback) +
                                 ".");
            }
        };
        auto flag = [&](bool& field, bool fallback) {
            if (auto f = flagOf(value)) {
                field = *f;
            } else {
                field = fallback;
                warn(lineNo, std::string(name) + " " + quoted(value) + " is not true or false; using " +
                                 onOff(fallback) + ".");
            }
        };
        if (name == "music_volume") {
            volume(v.musicVolume, defaults.musicVolume);
        } else if (name == "sound_volume") {
            volume(v.soundVolume, defaults.soundVolume);
        } else if (name == "mute") {
            flag(v.mute, defaults.mute);
        } else if (name == "fullscreen") {
            flag(v.fullscreen, defaults.fullscreen);
        } else if (name == "reduced_motion") {
            if (auto f = flagOf(value))
                v.reducedMotion = *f;
            else
                warn(lineNo,
                     "reduced_motion " + quoted(value) + " is not true or false; the system's wish is used.");
        } else if (name == "text_size") {
            if (value == "normal" || value == "large")
                v.largeText = value == "large";
            else
                warn(lineNo, "text_size " + quoted(value) + " is not normal or large; using normal.");
        } else if (name == "language") {
            // Assigned before the test, so an unknown code also clears a language set by an
            // earlier line.
            v.language = languageFromCode(value);
            if (!v.language)
                warn(lineNo, "language " + quoted(value) + " is not zh or en; the locale's is used.");
        } else {
            warn(lineNo, "unknown setting " + quoted(name) + "; ignored.");
        }
        return true;
    });
    return v;
}

// The three settings at the end are written only when they carry a choice. Writing a language or
// motion value the player never picked would turn today's system answer into a lasting choice. The
// leading '#' lines are skipped when Parse reads the text again.
std::string PlayerSettings::Format(const SettingsValues& v) {
    std::ostringstream out;
    out << "# Rolling Bits settings, written by the game. One setting a line: name = value.\n"
        << "# Volumes 0 to 100; mute and fullscreen true or false; language zh or en (none: the locale's).\n"
        << "# reduced_motion true or false (none: the system's wish); text_size normal or large.\n"
        << "music_volume = " << v.musicVolume << "\n"
        << "sound_volume = " << v.soundVolume << "\n"
        << "mute = " << onOff(v.mute) << "\n"
        << "fullscreen = " << onOff(v.fullscreen) << "\n";
    if (v.language) out << "language = " << languageCode(*v.language) << "\n";
    if (v.reducedMotion) out << "reduced_motion = " << onOff(*v.reducedMotion) << "\n";
    if (v.largeText) out << "text_size = large\n";
    return out.str();
}

// Picks the path for this run and, if need be, moves the old file there first. The early returns
// cover the cases with nothing to move: one shared path, a file already in the new place, or no
// file in the old one.
std::string PlayerSettings::settingsFile() {
    const fs::path here = fs::path(eng::Application::configPath()) / kFileName;
    const fs::path old = fs::path(eng::Application::persistentDataPath()) / kFileName;
    std::error_code ec;
    // symlink_status looks at the link itself, so even a link whose target is gone counts as
    // present and is not replaced by the old file.
    if (here == old || fs::exists(fs::symlink_status(here, ec))) return here.string();
    const fs::file_status oldStatus = fs::symlink_status(old, ec);
    if (!fs::exists(oldStatus) || fs::is_directory(oldStatus)) return here.string();
    // Two different paths can lead to the same folder through a link; moving would then be a move
    // of the file onto itself. If the new folder does not exist yet, the comparison fails and the
    // move goes ahead.
    if (fs::equivalent(here.parent_path(), old.parent_path(), ec)) return here.string();
    // A rename keeps the file as it was; across file systems it is copied whole and the old one goes.
    fs::create_directories(here.parent_path(), ec);
    // This call sets `ec` anew, so a failure to create the folder shows up here as a failed
    // rename.
    fs::rename(old, here, ec);
    std::string why;
    bool moved = !ec;
    if (!moved) {
        // The copy has the same size limit as the normal read: a file over kMaxFileBytes is not
        // copied and stays where it was.
        eng::FileRead file = eng::readFileBounded(old.string(), kMaxFileBytes);
        if (!file.ok()) {
            why = file.why;
        } else if (eng::writeFileAtomically(here.string(), file.bytes, &why)) {
            // The old file is removed only after the new one has been written, so a failed write
            // leaves the player's settings intact.
            moved = true;
            fs::remove(old, ec);  // if it stays, it is never read again: the new file comes first
        }
    }
    if (!moved) {
        eng::Log::warning("The settings stay in " + old.string() + ": they cannot be moved to " +
                          here.string() + " (" + why + ").");
        // Reading and saving both use the old place for this run. The next start tries the move
        // again if the new place is still empty.
        return old.string();
    }
    eng::Log::info("Moved the settings from " + old.string() + " to " + here.string() + ".");
    return here.string();
}

// The order matters: the path is needed before the clean-up and the read, the values before
// anything is applied. `values` is reset first, so a second call keeps nothing from the one
// before.
void PlayerSettings::StartUp() {
    Current = this;
    filePath = settingsFile();
    values = {};
    // Only while no other copy of the game writes here are temporary files a killed run's leftovers.
    if (DataFolderLock::take().state == eng::LockState::Held)
        for (const std::string& name : eng::removeTempLeftovers(filePath))
            eng::Log::info("Removed " + name + ", a temporary file an earlier run left behind.");
    std::error_code ec;
    if (fs::exists(fs::status(filePath, ec))) {
        eng::FileRead file = eng::readFileBounded(filePath, kMaxFileBytes);
        std::string why;
        switch (file.fault) {
            case eng::ReadFault::None:
                break;
            case eng::ReadFault::Missing:
            case eng::ReadFault::NotRegular:
                why = "it is not a regular file";
                break;
            case eng::ReadFault::NoSize:
                why = file.system;
                break;
            case eng::ReadFault::TooLarge:
                why = "it is " + std::to_string(file.size) + " bytes long, more than settings can be";
                break;
            case eng::ReadFault::CannotOpen:
                why = "it cannot be opened";
                break;
            case eng::ReadFault::CannotRead:
                why = "it cannot be read";
                break;
        }
        if (file.ok()) {
            std::vector<std::string> warnings;
            values = Parse(file.bytes, filePath, &warnings);
            // A file of junk would otherwise fill the log with one line per line of it.
            const std::size_t shown = std::min(warnings.size(), kMaxWarnings);
            for (std::size_t i = 0; i < shown; ++i) eng::Log::warning(warnings[i]);
            // With 25 warnings, 10 are logged in full and this line reports 15 more.
            if (warnings.size() > shown)
                eng::Log::warning(filePath + ": " + std::to_string(warnings.size() - shown) +
                                  " more lines like these; not listed.");
        } else {
            eng::Log::warning(filePath + " cannot be read (" + why + "); the settings are the defaults.");
        }
    }
    // Kept in a local and not put into `values`, so a language given by --lang is not written by a
    // later Save of some other setting.
    const Language language =
        startLanguage(languageFromCommandLine, values.language, eng::Application::localeLanguage());
    eng::Log::info("Settings: music " + std::to_string(values.musicVolume) + ", sound " +
                   std::to_string(values.soundVolume) + (values.mute ? ", muted" : "") +
                   (values.fullscreen ? ", full screen" : "") + ", language " +
                   std::string(languageCode(language)) + (ReducedMotion() ? ", reduced motion" : "") +
                   (values.largeText ? ", large text" : "") + ".");
    applyAudio();
    applyLooks();
    // Only ever into full screen: a device that opens full screen by itself (a phone) stays so.
    if (values.fullscreen && !windowFromCommandLine) eng::Application::setFullscreen(true);
    // The listener captures nothing and looks up `Current` at each call, so with no live service a
    // switch of the window is simply not kept.
    eng::Application::setFullscreenListener([](bool on) {
        if (auto* s = Current.get()) s->KeepFullscreen(on);
    });
    TextManager::SwitchLanguage(language);
}

void PlayerSettings::applyAudio() {
    if (auto* audio = gameObject().getComponent<AudioManager>())
        audio->SetLevels(Level(values.musicVolume, values.mute), Level(values.soundVolume, values.mute));
}

// Without a choice of the player's, the system is asked anew at each call, so the answer can
// change during a run.
bool PlayerSettings::ReducedMotion() const {
    return values.reducedMotion.value_or(eng::Application::systemPrefersReducedMotion());
}

// Sets both looks from `values` whichever one changed; setting the other again gives it the value
// it should have anyway.
void PlayerSettings::applyLooks() const {
    eng::Application::setReducedMotion(ReducedMotion());
    eng::UISystem::setTextScale(values.largeText ? kLargeTextScale : 1.0f);
}

// From here on the player's choice hides the system's wish, in this run and, once saved, in later
// ones. Applying comes before saving, so the change holds even when the file cannot be written.
void PlayerSettings::SetReducedMotion(bool on) {
    values.reducedMotion = on;
    applyLooks();
    Save();
}

void PlayerSettings::SetLargeText(bool on) {
    values.largeText = on;
    applyLooks();
    Save();
}

// The common end of the volume and mute setters. Settings that do not touch the sound call Save
// themselves.
void PlayerSettings::changed() {
    applyAudio();
    Save();
}

// Clamped rather than refused, so stepping past an end is harmless: 110 becomes 100 and -10
// becomes 0. Parse would reject both, so this also keeps the written file readable.
void PlayerSettings::SetMusicVolume(int percent) {
    values.musicVolume = std::clamp(percent, 0, 100);
    changed();
}

void PlayerSettings::SetSoundVolume(int percent) {
    values.soundVolume = std::clamp(percent, 0, 100);
    changed();
}

void PlayerSettings::SetMute(bool on) {
    values.mute = on;
    changed();
}

// `values` is set before the window is switched: should the switch call the full-screen listener,
// KeepFullscreen finds the value already equal and does not save a second time.
void PlayerSettings::SetFullscreen(bool on) {
    values.fullscreen = on;
    eng::Application::setFullscreen(on);
    Save();
}

// Does not call setFullscreen, since the window has already changed. An unchanged value returns
// early, which avoids a needless rewrite of the file.
void PlayerSettings::KeepFullscreen(bool on) {
    if (values.fullscreen == on) return;
    values.fullscreen = on;
    Save();
}

void PlayerSettings::SetLanguage(Language l) {
    values.language = l;
    TextManager::SwitchLanguage(l);
    Save();
}

// Returns false when nothing was written. The setters ignore the result, since the change already
// applies and the warning has been logged.
bool PlayerSettings::Save() {
    // Reached when StartUp has not run; no old file is looked for or moved here.
    if (filePath.empty()) filePath = (fs::path(eng::Application::configPath()) / kFileName).string();
    std::string why;
    // Only Busy stops the save. In any other state of the lock the write is tried, and reports its
    // own failure.
    if (const eng::FolderLock lock = DataFolderLock::take(); lock.state == eng::LockState::Busy) {
        eng::Log::warning("Settings not saved (" + DataFolderLock::describe(lock) +
                          "); they apply until the game closes.");
        return false;
    }
    std::error_code ec;
    fs::create_directories(fs::path(filePath).parent_path(), ec);  // a failure shows in the write
    if (!eng::writeFileAtomically(filePath, Format(values), &why)) {
        eng::Log::warning("Settings not saved (" + why + "); they apply until the game closes.");
        return false;
    }
    return true;
}

}  // namespace rb
