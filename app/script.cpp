#include "script.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "numbers.h"
#include "printable.h"

#include "eng/component.h"
#include "eng/engine.h"
#include "eng/input.h"
#include "eng/log.h"
#include "eng/platform.h"

namespace rb::app {
namespace {

// Seconds as the script may give them: "2", "0.5", never rounded to a whole "0".
std::string secondsText(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", s);
    return buf;
}

constexpr float kDefaultUntilTimeout = 60.0f;
constexpr float kMaxSeconds = 86400.0f;  // one day: wait and until-log alike

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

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

bool identifier(std::string_view s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

// until-log "TEXT" [TIMEOUT]: TEXT in double quotes, \" and \\ escaped.
bool quoted(std::string_view rest, std::string& text, std::string_view& after) {
    rest = trim(rest);
    if (rest.empty() || rest.front() != '"') return false;
    text.clear();
    for (std::size_t i = 1; i < rest.size(); ++i) {
        char c = rest[i];
        if (c == '\\' && i + 1 < rest.size() && (rest[i + 1] == '"' || rest[i + 1] == '\\')) {
            text += rest[++i];
        } else if (c == '"') {
            after = rest.substr(i + 1);
            return true;
        } else {
            text += c;
        }
    }
    return false;
}

}  // namespace

ParsedScript parseScript(std::string_view text, std::string_view fileName) {
    ParsedScript out;
    // Editors on some systems start a UTF-8 file with a byte-order mark; it is no part of line 1.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    int lineNo = 0;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        auto nl = text.find('\n', pos);
        std::string_view raw = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++lineNo;
        std::string_view line = trim(raw);
        if (line.empty() || line.front() == '#') continue;
        auto bad = [&](const std::string& what) {
            out.error = printable(std::string(fileName) + ":" + std::to_string(lineNo) + ": " + what);
            out.commands.clear();
            return out;
        };
        auto w = words(line);
        const std::string& verb = w[0];
        ScriptCommand c;
        c.line = lineNo;
        using K = ScriptCommand::Kind;
        if (verb == "press") {
            if (w.size() != 2 || !eng::parseFieldPath(w[1], c.path))
                return bad("press needs one path such as SoloLogicUI.startBtu or MainUI.sclectBtn[3]");
            c.kind = K::Press;
            c.text = w[1];
        } else if (verb == "tap") {
            if (w.size() != 3 || !parseFloat(w[1], c.x) || !parseFloat(w[2], c.y)) return bad("tap needs X and Y");
            c.kind = K::Tap;
        } else if (verb == "key") {
            if (w.size() != 2 || !eng::keyFromName(w[1])) return bad("key needs a key name such as P or Space");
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
            if (!quoted(line.substr(verb.size()), c.text, after)) return bad("until-log needs a \"quoted text\"");
            auto rest = words(after);
            c.seconds = kDefaultUntilTimeout;
            if (rest.size() > 1 || (rest.size() == 1 && !parseFloat(rest[0], c.seconds)))
                return bad("until-log takes a text and at most a timeout in seconds");
            if (c.seconds <= 0 || c.seconds > kMaxSeconds)
                return bad("until-log needs a timeout above 0 and at most 86400 seconds");
            c.kind = K::UntilLog;
        } else if (verb == "count") {
            if (w.size() != 2 || !identifier(w[1])) return bad("count needs a component type name");
            c.kind = K::Count;
            c.text = w[1];
        } else if (verb == "text") {
            if (w.size() != 2 || !eng::parseFieldPath(w[1], c.path))
                return bad("text needs one path such as BinaryAnimShow.speak");
            c.kind = K::Text;
            c.text = w[1];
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
    sink_ = eng::Log::addSink([this](const eng::LogLine& l) {
        std::lock_guard lock(watchMutex_);
        if (watching_ && !seen_ && l.text.find(watched_) != std::string::npos) seen_ = true;
    });
}

ScriptRunner::~ScriptRunner() { eng::Log::removeSink(sink_); }

bool ScriptRunner::step(int n) {
    for (int i = 0; i < n; ++i) {
        if (engine_.quitRequested()) return false;
        runFrame_();
    }
    return !engine_.quitRequested();
}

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

ScriptOutcome ScriptRunner::fail(const ScriptCommand& c, const std::string& what, int code) {
    eng::Log::error(printable(file_ + ":" + std::to_string(c.line) + ": " + what));
    return {false, code};
}

eng::Component* ScriptRunner::resolve(eng::Engine& engine, const std::vector<PathStep>& path, std::string* why) {
    return eng::resolveFieldPath(engine, path, why);
}

ScriptOutcome ScriptRunner::run() {
    using K = ScriptCommand::Kind;
    for (const auto& c : script_.commands) {
        if (engine_.quitRequested()) break;
        switch (c.kind) {
            case K::Press: {
                std::string why;
                eng::Component* target = resolve(engine_, c.path, &why);
                if (!target) return fail(c, "press " + c.text + ": " + why, 2);
                eng::Vec2 at{0, 0};
                std::string refused = press_.check(*target, &at);
                if (refused == "not a button") return fail(c, "press " + c.text + ": not a button", 2);
                if (!refused.empty()) {
                    eng::Log::warning("press " + c.text + " refused: " + refused);
                    break;
                }
                engine_.queuePointer({eng::PointerEvent::Kind::Down, at, 0, 0});
                engine_.queuePointer({eng::PointerEvent::Kind::Up, at, 0, 0});
                step();
                break;
            }
            case K::Tap:
                engine_.queuePointer({eng::PointerEvent::Kind::Down, {c.x, c.y}, 0, 0});
                engine_.queuePointer({eng::PointerEvent::Kind::Up, {c.x, c.y}, 0, 0});
                step();
                break;
            case K::Key: {
                auto k = *eng::keyFromName(c.text);
                engine_.queueKey(k, true);
                step();
                engine_.queueKey(k, false);
                break;
            }
            case K::Wait: {
                double end = engine_.time() + c.seconds - 1e-9;
                double realStart = engine_.unscaledTime();
                while (engine_.time() < end) {
                    // With time stopped (scale 0) game seconds never pass: fall back to the clock.
                    if (engine_.timeScale() <= 0 && engine_.unscaledTime() - realStart >= c.seconds) break;
                    if (!step()) break;
                }
                break;
            }
            case K::Frames: step(c.frames); break;
            case K::UntilLog: {
                watch(&c.text);
                double start = engine_.unscaledTime();
                bool seen = false;
                while (!(seen = watchSeen())) {
                    if (engine_.unscaledTime() - start >= c.seconds) break;
                    if (!step()) {
                        seen = watchSeen();
                        break;
                    }
                }
                watch(nullptr);
                if (!seen && !engine_.quitRequested())
                    return fail(c, "until-log \"" + c.text + "\" timed out after " +
                                       secondsText(c.seconds) + " s",
                                1);
                if (!seen) return fail(c, "until-log \"" + c.text + "\": the game quit first", 1);
                break;
            }
            case K::Count: {
                int n = 0;
                for (eng::Component* comp : engine_.componentsInHierarchy(false))
                    if (comp->typeName() == c.text) ++n;
                eng::Log::info("count " + c.text + " = " + std::to_string(n));
                break;
            }
            case K::Text: {
                std::string why, shown;
                eng::Component* target = resolve(engine_, c.path, &why);
                if (!target) return fail(c, "text " + c.text + ": " + why, 2);
                if (!press_.labelText(*target, &shown))
                    return fail(c, "text " + c.text + ": not a text label", 2);
                // One log line, whatever the label holds: line breaks are written as \n.
                std::string oneLine;
                for (char ch : shown) oneLine += ch == '\n' ? std::string("\\n") : std::string(1, ch);
                eng::Log::info("text " + c.text + " = \"" + oneLine + "\"");
                break;
            }
            case K::Screenshot: {
                std::string why;
                if (!platform_.screenshot(c.text, &why))
                    eng::Log::warning(printable("screenshot " + c.text + ": " + why));
                break;
            }
            case K::Quit: return {false, 0};
        }
    }
    if (engine_.quitRequested()) return {true, engine_.exitCode()};
    return {false, 0};
}

}  // namespace rb::app
