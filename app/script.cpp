/*
 * Reads a script of one command a line and plays it against the running game, frame by frame.
 * parseScript checks the whole text first and gives either the full command list or one error with
 * file and line. ScriptRunner::advance then works between frames: begin() starts a command, and if
 * that needs frames, busy_ stays set and resume() is asked after each frame until it is over.
 * run() steps the frames itself, while a caller with its own loop calls advance() directly. A log
 * sink sets seen_ for until-log, under watchMutex_; answers and errors go to the game's log.
 */
#include "script.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "eng/component.h"
#include "eng/engine.h"
#include "eng/files.h"
#include "eng/input.h"
#include "eng/log.h"
#include "eng/platform.h"
#include "eng/printable.h"
#include "eng/text.h"
#include "numbers.h"

namespace rb::app {
namespace {

// Seconds as the script may give them: "2", "0.5", never rounded to a whole "0".
std::string secondsText(double s) {
    // %g writes 60 as "60" and 0.5 as "0.5", where std::to_string would give "60.000000"; its six
    // significant digits fit the buffer with room to spare.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", s);
    return buf;
}

// Used by until-log when no timeout is written, and by until-shown, which takes none.
constexpr float kDefaultUntilTimeout = 60.0f;
constexpr float kMaxSeconds = 86400.0f;  // one day: wait and until-log alike

// Splits at white space only and never yields an empty word: "tap  10 20" gives "tap", "10", "20".
// Quotes mean nothing here, so a path or file name in a script cannot contain a space; until-log
// reads its text with quoted() instead. The casts are needed because std::isspace is undefined for
// negative char values.
std::vector<std::string> words(std::string_view s) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        std::size_t j = i;
        while (j < s.size() && !std::isspace(static_cast<unsigned char>(s[j]))) ++j;
        if (j > i) out.emplace_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// Letters, digits and underscores, not starting with a digit. It lets count refuse a malformed
// name while parsing instead of reporting 0 for it later.
bool identifier(std::string_view s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

// until-log "TEXT" [TIMEOUT]: TEXT in double quotes, \" and \\ escaped.
bool quoted(std::string_view rest, std::string& text, std::string_view& after) {
    rest = eng::trim(rest, eng::Blank::Ascii);
    if (rest.empty() || rest.front() != '"') return false;
    text.clear();
    for (std::size_t i = 1; i < rest.size(); ++i) {
        char c = rest[i];
        // Only these two escapes are undone: \"hi\" becomes "hi" in quotes, while a backslash
        // before another character stays in the text as it is. The length test keeps the look
        // ahead inside the line.
        if (c == '\\' && i + 1 < rest.size() && (rest[i + 1] == '"' || rest[i + 1] == '\\')) {
            text += rest[++i];
        } else if (c == '"') {
            // A view into the caller's line, not a copy, so it is valid only while the script's
            // text is.
            after = rest.substr(i + 1);
            return true;
        } else {
            text += c;
        }
    }
    return false;
}

// "Tab", "Shift+Tab": each part a key name, none twice.
bool keyChord(std::string_view s, std::vector<eng::Key>& out) {
    out.clear();
    while (true) {
        auto plus = s.find('+');
        // With no '+' left, plus is npos and substr takes the whole rest, so the last key goes the
        // same way as the others: "Shift+Tab" gives "Shift", then "Tab". The order is kept,
        // because begin() presses the keys in it and resume() releases them backwards.
        auto k = eng::keyFromName(s.substr(0, plus));
        if (!k || std::find(out.begin(), out.end(), *k) != out.end()) return false;
        out.push_back(*k);
        if (plus == std::string_view::npos) return true;
        s.remove_prefix(plus + 1);
    }
}

}  // namespace

// All or nothing: the first bad line ends the parse and clears the commands already read, so half
// a script is never played. A text without commands is no error and gives an empty list, which the
// runner finishes at once with exit code 0.
ParsedScript parseScript(std::string_view text, std::string_view fileName) {
    ParsedScript out;
    // Editors on some systems start a UTF-8 file with a byte-order mark; it is no part of line 1.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    int lineNo = 0;
    std::size_t pos = 0;
    // pos == size is still a line, the empty one after a final newline. The last line sets pos to
    // size + 1, which ends the loop: for "a\nb" pos goes 0, 2, 4.
    while (pos <= text.size()) {
        auto nl = text.find('\n', pos);
        std::string_view raw =
            text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++lineNo;
        std::string_view line = eng::trim(raw, eng::Blank::Ascii);
        // '#' starts a comment only at the beginning of a line. After a command it counts as one
        // more word, and the command is refused.
        if (line.empty() || line.front() == '#') continue;
        auto bad = [&](const std::string& what) {
            out.error = eng::printable(std::string(fileName) + ":" + std::to_string(lineNo) + ": " + what);
            out.commands.clear();
            return out;
        };
        auto w = words(line);
        // A reference into w, so w has to stay unchanged while verb is in use; the branches copy
        // words out of it.
        const std::string& verb = w[0];
        ScriptCommand c;
        // Kept so that an error while playing can name the script's line, as parse errors do.
        c.line = lineNo;
        using K = ScriptCommand::Kind;
        if (verb == "press") {
            if (w.size() != 2 || !eng::parseFieldPath(w[1], c.path))
                return bad("press needs one path such as SoloLogicUI.startBtu or MainUI.sclectBtn[3]");
            c.kind = K::Press;
            c.text = w[1];
        } else if (verb == "tap") {
            if (w.size() != 3 || !parseFloat(w[1], c.x) || !parseFloat(w[2], c.y))
                return bad("tap needs X and Y");
            c.kind = K::Tap;
        } else if (verb == "key") {
            // Keys held together are written with '+', as Shift+Tab.
            if (w.size() != 2 || !keyChord(w[1], c.keys))
                return bad("key needs a key name such as P, Space or Shift+Tab");
            c.kind = K::Key;
            c.text = w[1];
        } else if (verb == "wait") {
            if (w.size() != 2 || !parseFloat(w[1], c.seconds) || c.seconds < 0 || c.seconds > kMaxSeconds)
                return bad("wait needs a number of seconds");
            c.kind = K::Wait;
        } else if (verb == "frames") {
            if (w.size() != 2 || !parseInt(w[1], c.frames) || c.frames < 0 || c.frames > 10000000)
                return bad("frames needs a number of frames");
            c.kind = K::Frames;
        } else if (verb == "until-log") {
            std::string_view after;
            // Works on the raw line rather than on w, since splitting into words would lose the
            // blanks inside the quotes.
            if (!quoted(line.substr(verb.size()), c.text, after))
                return bad("until-log needs a \"quoted text\"");
            auto rest = words(after);
            // Set first and overwritten if a number follows: until-log "ready" 5 waits at most 5
            // seconds, until-log "ready" at most 60.
            c.seconds = kDefaultUntilTimeout;
            if (rest.size() > 1 || (rest.size() == 1 && !parseFloat(rest[0], c.seconds)))
                return bad("until-log takes a text and at most a timeout in seconds");
            // Unlike wait, which accepts 0 and then takes no frame, a timeout has to be above 0.
            if (c.seconds <= 0 || c.seconds > kMaxSeconds)
                return bad("until-log needs a timeout above 0 and at most 86400 seconds");
            c.kind = K::UntilLog;
        } else if (verb == "until-shown") {
            if (w.size() != 1) return bad("until-shown takes nothing after it");
            c.kind = K::UntilShown;
        } else if (verb == "count") {
            if (w.size() != 2 || !identifier(w[1])) return bad("count needs a component type name");
            c.kind = K::Count;
            c.text = w[1];
        } else if (verb == "text") {
            if (w.size() != 2 || !eng::parseFieldPath(w[1], c.path))
                return bad("text needs one path such as BinaryAnimShow.speak");
            c.kind = K::Text;
            c.text = w[1];
        } else if (verb == "rect") {
            if (w.size() != 2 || !eng::parseFieldPath(w[1], c.path))
                return bad("rect needs one path such as SoloLogicUI.startBtu");
            c.kind = K::Rect;
            c.text = w[1];
        } else if (verb == "font") {
            if (w.size() != 2 || !eng::parseFieldPath(w[1], c.path))
                return bad("font needs one path such as GuideText.text");
            c.kind = K::Font;
            c.text = w[1];
        } else if (verb == "buttons") {
            if (w.size() != 1) return bad("buttons takes nothing");
            c.kind = K::Buttons;
        } else if (verb == "focusable") {
            if (w.size() != 1) return bad("focusable takes nothing");
            c.kind = K::Focusable;
        } else if (verb == "captions") {
            if (w.size() != 1) return bad("captions takes nothing");
            c.kind = K::Captions;
        } else if (verb == "screenshot") {
            if (w.size() != 2) return bad("screenshot needs a file");
            c.kind = K::Screenshot;
            c.text = w[1];
        } else if (verb == "quit") {
            if (w.size() != 1) return bad("quit takes nothing");
            c.kind = K::Quit;
        } else {
            return bad("unknown command '" + verb + "'");
        }
        out.commands.push_back(std::move(c));
    }
    return out;
}

ScriptRunner::ScriptRunner(ParsedScript script, std::string fileName, eng::Engine& engine,
                           eng::Platform& platform, PressDriver& press, std::function<void()> runFrame)
    : script_(std::move(script)),
      file_(std::move(fileName)),
      engine_(engine),
      platform_(platform),
      press_(press),
      runFrame_(std::move(runFrame)) {
    // The sink captures this, so the runner must stay at its address until the destructor removes
    // the sink. The lock keeps the watched text and the flag consistent even when another thread
    // logs. Do not log while holding watchMutex_, because the sink takes it too.
    sink_ = eng::Log::addSink([this](const eng::LogLine& l) {
        std::lock_guard lock(watchMutex_);
        if (watching_ && !seen_ && l.text.find(watched_) != std::string::npos) seen_ = true;
    });
}

ScriptRunner::~ScriptRunner() {
    eng::Log::removeSink(sink_);
}

// Starts a watch for the text, or ends it when given null. Each call clears seen_, so a match from
// an earlier until-log cannot satisfy the next one.
void ScriptRunner::watch(const std::string* text) {
    std::lock_guard lock(watchMutex_);
    watching_ = text != nullptr;
    watched_ = text ? *text : std::string();
    seen_ = false;
}

bool ScriptRunner::watchSeen() {
    std::lock_guard lock(watchMutex_);
    return seen_;
}

// The false says that the script, not the game, ended the run, so main() exits with this code: 2
// where the script is wrong, 1 for a wait that failed.
ScriptOutcome ScriptRunner::fail(const ScriptCommand& c, const std::string& what, int code) {
    eng::Log::error(eng::printable(file_ + ":" + std::to_string(c.line) + ": " + what));
    return {false, code};
}

eng::Component* ScriptRunner::resolve(eng::Engine& engine, const std::vector<PathStep>& path,
                                      std::string* why) {
    return eng::resolveFieldPath(engine, path, why);
}

ScriptOutcome ScriptRunner::run() {
    // advance() comes first, so the first command starts before any frame has run, and a script
    // that needs no frame runs none.
    while (true) {
        if (auto end = advance()) return *end;
        runFrame_();
    }
}

// One call belongs between two frames: nullopt asks for another frame, a value ends the run. For
// press, frames 2, quit: the first call queues the press, the second finishes it and starts the
// count, the third finds one frame left, and the fourth finishes the count and quits, after three
// frames in all.
std::optional<ScriptOutcome> ScriptRunner::advance() {
    std::optional<ScriptOutcome> end;
    const auto& commands = script_.commands;
    while (true) {
        if (busy_) {
            if (resume(commands[pc_], end)) return std::nullopt;
            busy_ = false;
            if (end) return end;
            ++pc_;
        }
        // Tested before each command, so once the game has quit no further command starts.
        if (pc_ >= commands.size() || engine_.quitRequested()) break;
        if (begin(commands[pc_], end)) {
            busy_ = true;
            return std::nullopt;
        }
        // begin() returns false both for a command done on the spot and for a failed one; only end
        // tells them apart.
        if (end) return end;
        ++pc_;
    }
    // The game's own quit wins over reaching the end of the script, so its exit code is the one
    // reported.
    if (engine_.quitRequested()) return ScriptOutcome{true, engine_.exitCode()};
    return ScriptOutcome{false, 0};
}

// A command starts with the game still running (advance() checks that first), so a command that
// needs a frame always gets at least one.
bool ScriptRunner::begin(const ScriptCommand& c, std::optional<ScriptOutcome>& end) {
    using K = ScriptCommand::Kind;
    // A command that looks at the scene sees it started, as the player sees it: a scene opened by the
    // last frame is shown only after its start-up.
    if (c.kind == K::Press || c.kind == K::Text || c.kind == K::Rect || c.kind == K::Font ||
        c.kind == K::Buttons || c.kind == K::Count || c.kind == K::Focusable || c.kind == K::Screenshot)
        engine_.startPendingScene();
    switch (c.kind) {
        case K::Press: {
            std::string why;
            eng::Component* target = resolve(engine_, c.path, &why);
            if (!target) {
                end = fail(c, "press " + c.text + ": " + why, 2);
                return false;
            }
            eng::Vec2 at{0, 0};
            std::string refused = press_.check(*target, &at);
            // The text has to match what UiPressDriver::check returns, letter for letter. If the
            // two differ, a path to something that is no button becomes a mere warning and the
            // script goes on.
            if (refused == "not a button") {
                end = fail(c, "press " + c.text + ": not a button", 2);
                return false;
            }
            // A button that exists but cannot be pressed now is only logged; the script goes on
            // with the next command and no frame is run for this one.
            if (!refused.empty()) {
                eng::Log::warning("press " + c.text + " refused: " + refused);
                return false;
            }
            // Both events are queued before the next frame, at the same point and for the same
            // pointer, so together they make one click.
            engine_.queuePointer({eng::PointerEvent::Kind::Down, at, 0, 0});
            engine_.queuePointer({eng::PointerEvent::Kind::Up, at, 0, 0});
            return true;
        }
        case K::Tap:
            engine_.queuePointer({eng::PointerEvent::Kind::Down, {c.x, c.y}, 0, 0});
            engine_.queuePointer({eng::PointerEvent::Kind::Up, {c.x, c.y}, 0, 0});
            return true;
        case K::Key:
            for (eng::Key k : c.keys) engine_.queueKey(k, true);
            return true;
        case K::Wait:
            // The tiny allowance absorbs rounding in the summed time steps, which could otherwise
            // cost an extra frame. It also makes wait 0 end at once, since the time is already
            // past endTime_.
            endTime_ = engine_.time() + c.seconds - 1e-9;
            realStart_ = engine_.unscaledTime();
            engine_.setCallerWaitsUntil(endTime_);  // a window may sleep through a still game
            return engine_.time() < endTime_;
        case K::Frames:
            framesLeft_ = c.frames;
            return framesLeft_ > 0;
        case K::UntilLog:
            // Only lines logged from here on count. A line written during the frame of the press
            // just before this command has already gone by.
            watch(&c.text);
            realStart_ = engine_.unscaledTime();
            if (!watchSeen()) return true;
            watch(nullptr);
            return false;
        case K::UntilShown:
            shownBefore_ = engine_.framesPresented();
            realStart_ = engine_.unscaledTime();
            return true;
        case K::Count: {
            int n = 0;
            for (eng::Component* comp : engine_.componentsInHierarchy(false))
                if (comp->typeName() == c.text) ++n;
            eng::Log::info("count " + c.text + " = " + std::to_string(n));
            return false;
        }
        case K::Text: {
            std::string why, shown;
            eng::Component* target = resolve(engine_, c.path, &why);
            if (!target) {
                end = fail(c, "text " + c.text + ": " + why, 2);
                return false;
            }
            if (!press_.labelText(*target, &shown)) {
                end = fail(c, "text " + c.text + ": not a text label", 2);
                return false;
            }
            // One log line, whatever the label holds: line breaks are written as \n.
            std::string oneLine;
            for (char ch : shown) oneLine += ch == '\n' ? std::string("\\n") : std::string(1, ch);
            eng::Log::info("text " + c.text + " = \"" + oneLine + "\"");
            return false;
        }
        case K::Rect: {
            std::string why;
            eng::Component* target = resolve(engine_, c.path, &why);
            if (!target) {
                end = fail(c, "rect " + c.text + ": " + why, 2);
                return false;
            }
            float r[4] = {0, 0, 0, 0};
            if (!press_.screenRect(*target, r)) {
                end = fail(c, "rect " + c.text + ": not a button", 2);
                return false;
            }
            // Window pixels: what a pointer outside the game (a test's touch) is given.
            float k = platform_.pixelsPerWindowUnit();
            std::string line = "rect " + c.text + " =";
            // The driver gives x, y, width and height in the game's pixels. With 2 pixels to a
            // window unit, 200 100 300 80 is logged as 100 50 150 40.
            for (float v : r) line += " " + std::to_string(int(std::lround(v / k)));
            eng::Log::info(line);
            return false;
        }
        case K::Font: {
            std::string why;
            eng::Component* target = resolve(engine_, c.path, &why);
            if (!target) {
                end = fail(c, "font " + c.text + ": " + why, 2);
                return false;
            }
            float px = 0;
            if (!press_.fontPixels(*target, &px)) {
                end = fail(c, "font " + c.text + ": not a text label", 2);
                return false;
            }
            // Tenths, cut down: a size just under a limit must not round up to it.
            long tenths = long(std::floor(px / platform_.pixelsPerWindowUnit() * 10 + 1e-3f));
            // At one pixel a unit, 23.98 gives 239 tenths and prints as 23.9. The 0.001 added
            // before the cut keeps a true 24 that float arithmetic left at 239.9999 tenths from
            // printing as 23.9.
            eng::Log::info("font " + c.text + " = " + std::to_string(tenths / 10) + "." +
                           std::to_string(tenths % 10));
            return false;
        }
        case K::Buttons: {
            float k = platform_.pixelsPerWindowUnit();
            auto live = press_.liveButtons();
            // The count is logged even when it is 0, so a reader of the log knows how many button
            // lines follow.
            eng::Log::info("buttons " + std::to_string(live.size()));
            for (const auto& b : live) {
                std::string line = "button " + eng::printable(b.name) + " =";
                for (float v : b.rect) line += " " + std::to_string(int(std::lround(v / k)));
                eng::Log::info(line);
            }
            return false;
        }
        case K::Focusable: {
            std::string line = "focusable =";
            std::vector<std::string> names = press_.focusable();
            for (std::size_t i = 0; i < names.size(); ++i) line += (i ? " | " : " ") + names[i];
            if (names.empty()) line += " (none)";
            eng::Log::info(eng::printable(line));
            return false;
        }
        case K::Captions: {
            // The machine's smallest caption in the frame shown last, cut down to a tenth as font does.
            const float px = platform_.smallestCaptionPixels();
            if (px <= 0) {
                eng::Log::info("captions none");
                return false;
            }
            long tenths = long(std::floor(px / platform_.pixelsPerWindowUnit() * 10 + 1e-3f));
            eng::Log::info("captions = " + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10));
            return false;
        }
        case K::Screenshot: {
            std::string why;
            // A picture that could not be written is only a warning; it does not end the script or
            // change the exit code.
            if (!platform_.screenshot(c.text, &why))
                eng::Log::warning(eng::printable("screenshot " + c.text + ": " + why));
            return false;
        }
        case K::Quit:
            // Ends the script with success without asking the engine to quit; the caller takes the
            // run down.
            end = ScriptOutcome{false, 0};
            return false;
    }
    return false;
}

bool ScriptRunner::resume(const ScriptCommand& c, std::optional<ScriptOutcome>& end) {
    using K = ScriptCommand::Kind;
    // Called after a frame has run; true means that the command needs another. A quit cuts wait,
    // frames and until-shown short without an error, and advance() then reports the game's exit
    // code, but for until-log it is a failure.
    bool quit = engine_.quitRequested();
    switch (c.kind) {
        case K::Key:
            // Released in reverse after one frame held down: Shift+Tab goes Shift down, Tab down,
            // frame, Tab up, Shift up.
            for (auto k = c.keys.rbegin(); k != c.keys.rend(); ++k) engine_.queueKey(*k, false);
            return false;
        case K::Wait: {
            // With time stopped (scale 0) game seconds never pass: fall back to the clock.
            bool over = quit || engine_.time() >= endTime_ ||
                        (engine_.timeScale() <= 0 && engine_.unscaledTime() - realStart_ >= c.seconds);
            // Withdraws the wake-up time that begin() gave the engine, so that it does not outlast
            // this wait.
            if (over) engine_.setCallerWaitsUntil(-1);
            return !over;
        }
        case K::Frames:
            // The frame just run is counted off first: frames 3 leaves 2, 1, then 0 and ends after
            // exactly three.
            return !quit && --framesLeft_ > 0;
        case K::UntilLog: {
            // Looked at before the quit and the timeout, so a line logged in the very frame that
            // ends the game still counts.
            if (watchSeen()) {
                watch(nullptr);
                return false;
            }
            // Measured in unscaled time, so the timeout also runs out while the game's time stands
            // still.
            if (!quit && engine_.unscaledTime() - realStart_ < c.seconds) return true;
            // The watch ends before fail() logs, because that message contains the awaited text
            // and would match it.
            watch(nullptr);
            if (quit)
                end = fail(c, "until-log \"" + c.text + "\": the game quit first", 1);
            else
                end = fail(c, "until-log \"" + c.text + "\" timed out after " + secondsText(c.seconds) + " s",
                           1);
            return false;
        }
        case K::UntilShown:
            // A frame presented after the last scene on its way has opened and started.
            if (engine_.sceneChangePending() || engine_.sceneStartPending())
                shownBefore_ = engine_.framesPresented();
            // While a scene change or start is pending, the mark above moves up with the frame
            // count. If 10 frames were presented at the start and the last scene settles at 12,
            // frame 13 ends the wait.
            if (quit || engine_.framesPresented() > shownBefore_) return false;
            // A game that never settles (a scene opening another every step) must not hold the run.
            if (engine_.unscaledTime() - realStart_ < kDefaultUntilTimeout) return true;
            end = fail(c, "until-shown timed out after " + secondsText(kDefaultUntilTimeout) + " s", 1);
            return false;
        default:
            return false;  // a press or tap: one frame
    }
}

// Gives the file's bytes, or nullopt with the reason in *error, which must not be null. On success
// *error is left alone.
std::optional<std::string> readScriptFile(const std::string& path, std::string* error) {
    eng::FileRead r = eng::readFileBounded(path, kMaxScriptBytes);
    const std::string name = "script '" + path + "'";
    switch (r.fault) {
        case eng::ReadFault::None:
            return std::move(r.bytes);
        case eng::ReadFault::NotRegular: {
            // The overload with an error code does not throw; if the check itself fails, dir is
            // false and the more general wording is used.
            std::error_code ec;
            const bool dir = std::filesystem::is_directory(path, ec);
            *error =
                name + (dir ? " is a directory, not a file" : " is not a regular file (a device or a pipe?)");
            break;
        }
        case eng::ReadFault::TooLarge:
            *error = name + " is " + std::to_string(r.size) + " bytes long; a script is at most " +
                     std::to_string(kMaxScriptBytes);
            break;
        default:
            *error = "cannot read " + name + (r.system.empty() ? std::string() : ": " + r.system);
            break;
    }
    return std::nullopt;
}

}  // namespace rb::app
