/*
 * Keeps the settings in `values` and carries them between a text file and the audio, window and
 * language. StartUp finds the file, checks its type and size, has Parse turn it into values and
 * then applies them. Each setter changes `values`, applies the change and calls Save, which writes
 * out the result of Format. Command-line choices are used when applying but never copied into
 * `values`, so saving a volume change does not store them.
 */
#include "present/PlayerSettings.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "eng/application.h"
#include "eng/files.h"
#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/printable.h"
#include "present/AudioManager.h"
#include "present/TextManager.h"

namespace rb {

namespace fs = std::filesystem;

namespace {

// The result is a view into the caller's text. Dropping '\r' lets files with Windows line ends
// parse, since lines are split at '\n' alone.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// A piece of the file quoted in a warning: control bytes and bytes that are no UTF-8 escaped, long
// pieces cut on a character boundary, so a damaged file cannot garble the log or the terminal.
std::string quoted(std::string_view s) {
    constexpr std::size_t kMax = 40;
    std::string_view piece = s.substr(0, kMax);
    // A cut may fall inside a character, so trailing continuation bytes go first and then their
    // lead byte. If bytes 39 and 40 begin a three-byte character, 38 bytes remain. A complete
    // multi-byte character at the cut is dropped too.
    if (s.size() > kMax) {
        while (!piece.empty() && (static_cast<unsigned char>(piece.back()) & 0xC0) == 0x80) piece.remove_suffix(1);
        if (!piece.empty() && static_cast<unsigned char>(piece.back()) >= 0xC0) piece.remove_suffix(1);
    }
    return "\"" + eng::printable(piece) + (s.size() > kMax ? "..." : "") + "\"";
}

// The number must fill the whole value: "80" gives 80, while "80%", "101", an empty value and one
// too large for an int are refused. The test for '-' also refuses "-0", which would otherwise
// parse as 0.
std::optional<int> percentOf(std::string_view v) {
    int n = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || end != v.data() + v.size() || v.empty() || v.front() == '-' || n > 100)
        return std::nullopt;
    return n;
}

// Case matters: "True" is refused.
std::optional<bool> flagOf(std::string_view v) {
    if (v == "true" || v == "1") return true;
    if (v == "false" || v == "0") return false;
    return std::nullopt;
}

const char* onOff(bool b) {
    return b ? "true" : "false";
}

}  // namespace

SettingsValues PlayerSettings::Parse(std::string_view text, const std::string& where,
                                     std::vector<std::string>* warnings) {
    SettingsValues v;
    const SettingsValues defaults;
    // Some editors put this UTF-8 mark at the start of a file. Left in, it would become part of
    // the first line's name.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    auto warn = [&](std::size_t lineNo, const std::string& what) {
        if (warnings) warnings->push_back(where + " line " + std::to_string(lineNo) + ": " + what);
    };
    std::size_t lineNo = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = trim(text.substr(pos, end - pos));
        // A last line without '\n' puts pos one past the size, which ends the loop.
        pos = end + 1;
        ++lineNo;
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        // The first '=' splits the line and the rest belongs to the value, so "mute = true = 1"
        // has the value "true = 1" and is refused.
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            warn(lineNo, quoted(line) + " is not a setting (name = value); ignored.");
            continue;
        }
        std::string_view name = trim(line.substr(0, eq));
        std::string_view value = trim(line.substr(eq + 1));
        auto volume = [&](int& field, int fallback) {
            if (auto p = percentOf(value)) {
                field = *p;
            } else {
                // Assigned even though v began with the defaults, because an earlier line may have
                // set the field: 30 followed by a damaged entry for the same volume ends at 100.
                // Among valid duplicates the last one wins.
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
        } else if (name == "language") {
            if (auto l = languageFromCode(value)) {
                v.language = *l;
            } else {
                v.language = defaults.language;
                warn(lineNo, "language " + quoted(value) + " is not zh or en; using " +
                                 std::string(languageCode(defaults.language)) + ".");
            }
        } else {
            warn(lineNo, "unknown setting " + quoted(name) + "; ignored.");
        }
    }
    return v;
}

// Parse reads this text back to the same values as long as the volumes are within 0 to 100.
// Comments and unknown entries a player added to the file are lost at the next save.
std::string PlayerSettings::Format(const SettingsValues& v) {
    std::ostringstream out;
    out << "# Rolling Bits settings, written by the game. One setting a line: name = value.\n"
        << "# Volumes 0 to 100; mute and fullscreen true or false; language zh or en.\n"
        << "music_volume = " << v.musicVolume << "\n"
        << "sound_volume = " << v.soundVolume << "\n"
        << "mute = " << onOff(v.mute) << "\n"
        << "fullscreen = " << onOff(v.fullscreen) << "\n"
        << "language = " << languageCode(v.language) << "\n";
    return out.str();
}

void PlayerSettings::StartUp() {
    Current = this;
    filePath = (fs::path(eng::Application::persistentDataPath()) / kFileName).string();
    values = {};
    for (const std::string& name : eng::removeTempLeftovers(filePath))
        eng::Log::info("Removed " + name + ", a temporary file an earlier run left behind.");
    std::error_code ec;
    // With an error_code these calls report a failure instead of throwing, so a file-system error
    // here becomes a warning and start-up goes on.
    const auto status = fs::status(filePath, ec);
    if (fs::exists(status)) {
        std::string why;
        std::string text;
        // Tested before the size and the read, since a folder or device of this name has no
        // settings text to load.
        if (!fs::is_regular_file(status)) {
            why = "it is not a regular file";
        } else if (auto size = fs::file_size(filePath, ec); ec || size > kMaxFileBytes) {
            why = ec ? ec.message()
                     : "it is " + std::to_string(size) + " bytes long, more than settings can be";
        } else {
            std::ifstream in(filePath, std::ios::binary);
            if (in.is_open()) {
                std::stringstream ss;
                ss << in.rdbuf();
                text = ss.str();
            } else {
                why = "it cannot be opened";
            }
        }
        // An empty file counts as read and yields the defaults without a warning.
        if (why.empty()) {
            std::vector<std::string> warnings;
            values = Parse(text, filePath, &warnings);
            for (const auto& w : warnings) eng::Log::warning(w);
        } else {
            eng::Log::warning(filePath + " cannot be read (" + why + "); the settings are the defaults.");
        }
    }
    eng::Log::info("Settings: music " + std::to_string(values.musicVolume) + ", sound " +
                   std::to_string(values.soundVolume) + (values.mute ? ", muted" : "") +
                   (values.fullscreen ? ", full screen" : "") + ", language " +
                   std::string(languageCode(languageFromCommandLine.value_or(values.language))) + ".");
    applyAudio();
    // Only ever into full screen: a device that opens full screen by itself (a phone) stays so.
    if (values.fullscreen && !windowFromCommandLine) eng::Application::setFullscreen(true);
    // Switches directly, because SetLanguage would store a command-line choice in the file.
    TextManager::SwitchLanguage(languageFromCommandLine.value_or(values.language));
}

// Looks for the AudioManager on this same object; without one, the volumes are kept but not
// applied. Muting passes 0 for both levels and leaves the stored percentages alone, so unmuting at
// 80 brings back 0.8.
void PlayerSettings::applyAudio() {
    if (auto* audio = gameObject().getComponent<AudioManager>())
        audio->SetLevels(Level(values.musicVolume, values.mute), Level(values.soundVolume, values.mute));
}

void PlayerSettings::changed() {
    applyAudio();
    Save();
}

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

// Full screen and language skip changed(), as neither affects the audio levels.
void PlayerSettings::SetFullscreen(bool on) {
    values.fullscreen = on;
    eng::Application::setFullscreen(on);
    Save();
}

void PlayerSettings::SetLanguage(Language l) {
    values.language = l;
    TextManager::SwitchLanguage(l);
    Save();
}

bool PlayerSettings::Save() {
    // Lets a change be saved even if StartUp has not set the path.
    if (filePath.empty()) filePath = (fs::path(eng::Application::persistentDataPath()) / kFileName).string();
    std::string why;
    if (!eng::writeFileAtomically(filePath, Format(values), &why)) {
        eng::Log::warning("Settings not saved (" + why + "); they apply until the game closes.");
        return false;
    }
    return true;
}

}  // namespace rb
