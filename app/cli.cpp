/*
 * Turns the program's arguments into an Options record or one error sentence, and builds the texts
 * that --help and --version print. parseCommandLine walks the arguments once from left to right
 * and stops at the first one it cannot accept; checks that need two options together wait until
 * the walk is over. Nothing is printed or opened here: the caller shows the error, answers --help
 * and --version and picks the exit status.
 */
#include "cli.h"

#include "numbers.h"

namespace rb::app {

// The limits and defaults in this text are typed out, not built from the constants in cli.h, so a
// change to kMinFixedDt, kMaxFixedDt or kMaxFps has to be made here as well.
std::string usage() {
    // The usual shape, which help2man turns into the man page: the synopsis, what the program is, one
    // line an option (so `--help | grep` finds each), then the notes.
    return "Usage: rollingbits [OPTION]...\n"
           "Rolling Bits, a marble-machine puzzle game about digital logic.\n"
           "\n"
           "Options:\n"
           "  --headless         no window and no sound card; fixed time step, as fast as possible\n"
           "  --scene N          open scene N of the build list instead of the boot scene\n"
           "  --script FILE      play the commands of FILE (press, tap, key, wait, frames, until-log, ...), "
           "then quit\n"
           "  --fixed-dt S       the game's step in seconds, 0.001 to 0.05 (default 0.0166667)\n"
           "  --data-dir DIR     keep the save and the settings in DIR (default: the save in\n"
           "                     $XDG_DATA_HOME/rollingbits, the settings in $XDG_CONFIG_HOME/rollingbits)\n"
           "  --window WxH       window size, such as 1280x720\n"
           "  --fullscreen       full screen instead of a window\n"
           "  --max-fps N        hold the window at N frames a second at most, 1 to 1000 (tests)\n"
           "  --screenshot FILE  write the last frame as PNG when the script ends\n"
           "  --log FILE         also write the game's log to FILE\n"
           "  --dev              start with the developer overlays open, and let a three-finger tap toggle\n"
           "                     them (F3 toggles them in every run; ?dev=1 in a page)\n"
           "  --lang zh|en       the game's language for this run (default: the settings' choice, else the\n"
           "                     locale's: LC_ALL, LC_MESSAGES, LANG; Chinese for zh*, English for others,\n"
           "                     Chinese for C and POSIX)\n"
           "  -h, --help         print this list and quit\n"
           "  --version          print the version and quit\n"
           "\n"
           "Without a display, or with --headless and no --script, it plays a short demo headless with its\n"
           "save in a temporary folder (or in --data-dir DIR), never in the player's.\n"
           "\n"
           "Exit status:\n"
           " 0  done\n"
           " 1  an until-log or until-shown timed out, or another failure (such as output that could not be "
           "written)\n"
           " 2  bad input (unknown option, unreadable or malformed script, a press path that names no "
           "button)\n";
}

std::string versionText(const std::string& version) {
    return "rollingbits (Rolling Bits) " + version +
           "\n"
           "Copyright (C) 2026 The Rolling Bits developers\n"
           "License MIT: the MIT License <https://opensource.org/license/mit>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

// Expects the arguments without the program's name. An option given twice keeps its last value.
// --help does not end the walk, so "--help --bogus" is still an error. After an error the options
// hold whatever was read up to that point, so test ok() before using them.
ParseResult parseCommandLine(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    // Returns a copy of r with the message set, so that each error below is a single return
    // statement.
    auto fail = [&](std::string msg) {
        r.error = std::move(msg);
        return r;
    };
    // The loop counts by index because needValue() moves i on past a value it takes from the next
    // argument.
    for (std::size_t i = 0; i < args.size(); ++i) {
        // "--" ends the options; the game takes no operands, so nothing may follow it.
        if (args[i] == "--") {
            if (i + 1 < args.size())
                return fail("unexpected operand '" + args[i + 1] + "': rollingbits takes none");
            break;
        }
        // A copy, since the name is cut off at '=' below; args[i] keeps the full spelling for the
        // error messages.
        std::string arg = args[i];
        std::string value;
        bool hasInlineValue = false;
        // Only long options are split, and only at the first '=': "--log=a=b" gives the name
        // "--log" and the value "a=b", while "-h=x" stays whole and ends as an unknown option.
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasInlineValue = true;
        }
        // Takes the inline value if there is one, else the next argument, whatever it looks like:
        // "--script --headless" names a file called "--headless". It is false only when the
        // arguments have run out. "--script=" succeeds with an empty value, which is why callers
        // that need text also test for empty.
        auto needValue = [&](std::string& out) {
            if (hasInlineValue) {
                out = value;
                return true;
            }
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        // A flag written with a value fails this test, drops through its own branch and is
        // answered near the end of the chain.
        auto noValue = [&]() { return !hasInlineValue; };

        if (arg == "--headless" && noValue()) {
            o.headless = true;
        } else if (arg == "--fullscreen" && noValue()) {
            o.fullscreen = true;
        } else if (arg == "--dev" && noValue()) {
            o.dev = true;
        } else if ((arg == "--help" || arg == "-h") && noValue()) {
            o.help = true;
        } else if (arg == "--version" && noValue()) {
            o.version = true;
        } else if (arg == "--scene") {
            std::string v;
            int n = 0;
            if (!needValue(v)) return fail("option --scene needs a scene number");
            // Only the lower bound is tested here; whether scene N exists is known once the engine
            // has its build list, and startGame() checks it then.
            if (!parseInt(v, n) || n < 0) return fail("option --scene: '" + v + "' is not a scene number");
            o.scene = n;
        } else if (arg == "--script") {
            if (!needValue(o.script) || o.script.empty()) return fail("option --script needs a file");
        } else if (arg == "--fixed-dt") {
            std::string v;
            if (!needValue(v)) return fail("option --fixed-dt needs a time step in seconds");
            // Both limits are allowed values. parseFloat has already refused infinity and NaN, for
            // which these comparisons would not be a reliable test.
            if (!parseFloat(v, o.fixedDt) || o.fixedDt < kMinFixedDt || o.fixedDt > kMaxFixedDt)
                return fail("option --fixed-dt: '" + v +
                            "' is not a time step between 0.001 and 0.05 seconds");
        } else if (arg == "--max-fps") {
            std::string v;
            if (!needValue(v)) return fail("option --max-fps needs a number of frames a second");
            // 0 is refused, so a maxFps of 0 can only mean that the option was not given.
            if (!parseInt(v, o.maxFps) || o.maxFps < 1 || o.maxFps > kMaxFps)
                return fail("option --max-fps: '" + v + "' is not a frame rate from 1 to 1000");
        } else if (arg == "--data-dir") {
            if (!needValue(o.dataDir) || o.dataDir.empty())
                return fail("option --data-dir needs a directory");
        } else if (arg == "--window") {
            std::string v;
            if (!needValue(v)) return fail("option --window needs a size such as 1280x720");
            auto x = v.find('x');
            // "1280x720" splits at index 4 into "1280" and "720". In "1280x720x2" the second part
            // is "720x2", which parseInt refuses because it must use up the whole text.
            if (x == std::string::npos || !parseInt(v.substr(0, x), o.windowWidth) ||
                !parseInt(v.substr(x + 1), o.windowHeight) || o.windowWidth < 160 || o.windowHeight < 120 ||
                o.windowWidth > 16384 || o.windowHeight > 16384)
                return fail("option --window: '" + v + "' is not a size such as 1280x720");
        } else if (arg == "--screenshot") {
            if (!needValue(o.screenshot) || o.screenshot.empty())
                return fail("option --screenshot needs a file");
        } else if (arg == "--lang") {
            if (!needValue(o.lang)) return fail("option --lang needs a language: zh or en");
            if (o.lang != "zh" && o.lang != "en")
                return fail("option --lang: '" + o.lang + "' is not zh or en");
        } else if (arg == "--log") {
            if (!needValue(o.logFile) || o.logFile.empty()) return fail("option --log needs a file");
        } else if (hasInlineValue && (arg == "--headless" || arg == "--fullscreen" || arg == "--dev" ||
                                      arg == "--help" || arg == "--version")) {
            // "--headless=1" ends here. -h is not in the list because a single-dash argument is
            // never split at '='.
            return fail("option " + arg + " takes no value");
        } else if (args[i].empty() || args[i][0] != '-' || args[i] == "-") {
            // An empty argument, a plain word and a lone "-" all count as operands; the empty test
            // comes first so that [0] is read only from a text that has characters.
            return fail("unexpected operand '" + args[i] + "': rollingbits takes none");
        } else {
            return fail("unknown option '" + args[i] + "'");
        }
    }
    // Tested after the loop so that the order of the two options does not matter. An accepted
    // width is at least 160, so nonzero means that --window was given.
    if (o.fullscreen && o.windowWidth) return fail("options --window and --fullscreen exclude each other");
    return r;
}

}  // namespace rb::app
