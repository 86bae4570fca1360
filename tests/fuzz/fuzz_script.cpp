// libFuzzer target for the script parser: any text gives either commands that keep the parser's own
// bounds, or one error line "<file>:<line>: ..." and no commands; never a crash or a hang. The same text
// always parses the same way.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "script.h"

namespace {

using rb::app::ScriptCommand;

bool sound(const ScriptCommand& c) {
    using K = ScriptCommand::Kind;
    switch (c.kind) {
        case K::Press:
        case K::Text:
        case K::Rect:
        case K::Font:
            return c.path.size() >= 2 && !c.text.empty();
        case K::Tap:
            return std::isfinite(c.x) && std::isfinite(c.y);
        case K::Wait:
            return std::isfinite(c.seconds) && c.seconds >= 0;
        case K::Frames:
            return c.frames >= 0;
        case K::UntilLog:
            return std::isfinite(c.seconds) && c.seconds > 0;
        case K::Key:
        case K::Count:
        case K::Screenshot:
            return !c.text.empty();
        case K::Buttons:
        case K::Focusable:
        case K::Captions:
        case K::UntilShown:
        case K::Quit:
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = rb::app::parseScript(text, "fuzz.txt");
    if (!parsed.ok()) {
        if (!parsed.commands.empty() || !parsed.error.starts_with("fuzz.txt:")) __builtin_trap();
        return 0;
    }
    int line = 0;
    for (const auto& c : parsed.commands) {
        if (c.line <= line || !sound(c)) __builtin_trap();
        line = c.line;
    }
    const auto again = rb::app::parseScript(text, "fuzz.txt");
    if (again.commands.size() != parsed.commands.size()) __builtin_trap();
    return 0;
}
