#pragma once
// Scripted play: one command a line, run between frames of the real game.
//
//   press <Component>[<k>].<field>[<i>]...   press a button through the real pointer hit test
//   tap X Y | key NAME[+NAME...] | wait SECONDS | frames N | until-log "TEXT" [TIMEOUT] | count <Component>
//   text <Component>[<k>].<field>...           log the text the label held in that field shows
//   rect <Component>[<k>].<field>...           log the button's rectangle in window pixels
//   font <Component>[<k>].<field>...           log the label's font size in window pixels
//   buttons                                    log every button a tap could click now, with its rectangle
//   focusable                                  log the buttons keys can reach now, in focus order
//   screenshot FILE | quit
// Blank lines and lines starting with '#' are ignored. Times are game seconds.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "eng/field_path.h"
#include "eng/input.h"
#include "eng/math.h"

namespace eng {
class Engine;
class Component;
class Platform;
}  // namespace eng

namespace rb::app {

using PathStep = eng::PathStep;

struct ScriptCommand {
    enum class Kind {
        Press,
        Tap,
        Key,
        Wait,
        Frames,
        UntilLog,
        UntilShown,
        Count,
        Text,
        Rect,
        Font,
        Buttons,
        Focusable,
        Captions,
        Screenshot,
        Quit
    };
    Kind kind = Kind::Quit;
    int line = 0;
    std::string text;  // path / key / log text / component / file, as written
    std::vector<PathStep> path;
    std::vector<eng::Key> keys;  // key: held together, in order
    float x = 0, y = 0;
    float seconds = 0;
    int frames = 0;
};

struct ParsedScript {
    std::vector<ScriptCommand> commands;
    std::string error;  // "<file>:<line>: <what>"
    bool ok() const { return error.empty(); }
};

ParsedScript parseScript(std::string_view text, std::string_view fileName);

// A script is a page of text at most; a longer file is no script of ours.
inline constexpr std::uintmax_t kMaxScriptBytes = 1u << 20;
// The script file's text, read only from a plain file of at most kMaxScriptBytes (a device or a pipe
// would never end or never answer); null with the message otherwise.
std::optional<std::string> readScriptFile(const std::string& path, std::string* error);

// How a press reaches a button: the UI's own hit test, behind an interface so the runner needs no
// widget types.
class PressDriver {
public:
    virtual ~PressDriver() = default;
    // Empty when a tap at *where would click this button; otherwise why not ("hidden", ...).
    // A component that is no button gives "not a button".
    virtual std::string check(eng::Component& target, eng::Vec2* where) = 0;
    // The text a label shows, for `text`; false when the component is no label.
    virtual bool labelText(eng::Component& /*target*/, std::string* /*out*/) { return false; }
    // The rectangle of a button in screen pixels as x, y (top left), width, height, for `rect`;
    // false when the component is no button.
    virtual bool screenRect(eng::Component& /*target*/, float /*out*/[4]) { return false; }
    // The font size a label is drawn at in screen pixels, for `font`; false when it is no label.
    virtual bool fontPixels(eng::Component& /*target*/, float* /*out*/) { return false; }
    struct LiveButton {
        std::string name;  // the object's path from its scene root, "Canvas/MainUI/Main0"
        float rect[4];     // as screenRect
    };
    // Every button a tap at its centre would click now, in draw order, for `buttons`.
    virtual std::vector<LiveButton> liveButtons() { return {}; }
    // The buttons the keyboard focus can reach now, in focus order, each named as `press` takes it
    // (or by its label in double quotes when no field holds it); the focused one starts with '*'.
    virtual std::vector<std::string> focusable() { return {}; }
};

struct ScriptOutcome {
    bool gameQuit = false;  // the game asked to quit while the script ran
    int exitCode = 0;       // 0 done, 1 until-log timed out, 2 a command could not run
};

class ScriptRunner {
public:
    // runFrame runs one whole frame of the program (input, simulation, presentation).
    ScriptRunner(ParsedScript script, std::string fileName, eng::Engine& engine, eng::Platform& platform,
                 PressDriver& press, std::function<void()> runFrame);
    ~ScriptRunner();
    // The whole script, frame after frame.
    ScriptOutcome run();
    // The script up to the next frame it needs: empty when the caller is to run one frame and call
    // again; the outcome once the script is over. run() is this in a loop; a browser calls it from
    // its frame callback instead.
    std::optional<ScriptOutcome> advance();

    // Finds the component a press path names; null with the reason in *why.
    static eng::Component* resolve(eng::Engine& engine, const std::vector<PathStep>& path, std::string* why);

private:
    ScriptOutcome fail(const ScriptCommand& c, const std::string& what, int code);
    // Starts command pc_: true when it needs frames (busy_ set), false when it is done at once.
    bool begin(const ScriptCommand& c, std::optional<ScriptOutcome>& end);
    // The busy command after a frame: true when it needs another.
    bool resume(const ScriptCommand& c, std::optional<ScriptOutcome>& end);

    ParsedScript script_;
    std::string file_;
    eng::Engine& engine_;
    eng::Platform& platform_;
    PressDriver& press_;
    std::function<void()> runFrame_;
    // until-log: the text it waits for and whether a line holding it has been logged since it began.
    // No line is kept, so a long run holds no growing log; other threads may log, hence the lock.
    void watch(const std::string* text);  // null: stop watching
    bool watchSeen();
    std::mutex watchMutex_;
    std::string watched_;
    bool watching_ = false;
    bool seen_ = false;
    int sink_ = 0;
    std::size_t pc_ = 0;  // the command running or next
    bool busy_ = false;   // command pc_ waits for frames
    // What the busy command waits for.
    int framesLeft_ = 0;
    double endTime_ = 0, realStart_ = 0;
    unsigned long long shownBefore_ = 0;  // until-shown: frames presented before the scene settled
};

}  // namespace rb::app
