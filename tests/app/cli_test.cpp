// [App][CommandLine] options and their errors.
#include "cli.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "log_file.h"

namespace {
using rb::app::parseCommandLine;

// Hands word lists to the option parser and reads back the filled options or the error text, then
// checks the help and version texts and the rotating log file. The tables of bad input pair each
// word list with a fragment of the error, so the wording around it may change. The help test
// closes a loop: option names printed for the player go back into the parser, and a list of known
// names is looked up in the print. No test depends on another's result, and the log test alone
// writes to disk, in a folder carrying the process id.
TEST(CommandLine, ReadsEveryOption) {
    // Values come both as the next word and joined with "=", so the two forms are read in one go.
    // --fullscreen is absent because it may not stand beside --window.
    auto r = parseCommandLine({"--headless", "--scene", "3", "--script=play.txt", "--fixed-dt", "0.025",
                               "--data-dir", "/tmp/d", "--window", "1280x720", "--screenshot", "s.png",
                               "--log", "game.log", "--lang=en", "--max-fps", "30"});
    ASSERT_TRUE(r.ok()) << r.error;
    const auto& o = r.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.scene, 3);
    EXPECT_EQ(o.script, "play.txt");
    EXPECT_FLOAT_EQ(o.fixedDt, 0.025f);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.windowWidth, 1280);
    EXPECT_EQ(o.windowHeight, 720);
    EXPECT_EQ(o.screenshot, "s.png");
    EXPECT_EQ(o.logFile, "game.log");
    EXPECT_EQ(o.maxFps, 30);
    EXPECT_EQ(o.lang, "en");
    EXPECT_EQ(parseCommandLine({"--lang", "zh"}).options.lang, "zh");
}

TEST(CommandLine, BadInputNamesTheOption) {
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    // The numbers sit close to the limits: 0.0009 and 0.06 lie just outside 0.001 to 0.05, and 0
    // and 1001 just outside 1 to 1000. "nan" compares false with everything, so a plain "below the
    // minimum" check would let it through; "30x" starts with a good number but has a tail.
    const Case cases[] = {
        {{"--jump"}, "unknown option '--jump'"},
        {{"--scene"}, "--scene needs"},
        {{"--scene", "x"}, "--scene: 'x'"},
        {{"--scene", "-1"}, "--scene: '-1'"},
        {{"--fixed-dt", "0"}, "--fixed-dt"},
        {{"--fixed-dt", "nan"}, "--fixed-dt"},
        {{"--fixed-dt", "1e-20"}, "between 0.001 and 0.05 seconds"},
        {{"--fixed-dt", "0.0009"}, "--fixed-dt: '0.0009'"},
        {{"--fixed-dt", "0.06"}, "--fixed-dt: '0.06'"},
        {{"--fixed-dt", "1"}, "--fixed-dt: '1'"},
        {{"--window", "big"}, "--window"},
        {{"--max-fps"}, "--max-fps needs"},
        {{"--max-fps", "0"}, "--max-fps: '0' is not a frame rate from 1 to 1000"},
        {{"--max-fps", "1001"}, "--max-fps: '1001'"},
        {{"--max-fps", "30x"}, "--max-fps: '30x'"},
        {{"--window", "1280x720", "--fullscreen"}, "exclude"},
        {{"--headless=yes"}, "takes no value"},
        {{"--script"}, "--script needs"},
        {{"--lang"}, "--lang needs"},
        {{"--lang", "fr"}, "--lang: 'fr' is not zh or en"},
        {{"--lang="}, "--lang: '' is not"},
    };
    for (const auto& c : cases) {
        auto r = parseCommandLine(c.args);
        EXPECT_FALSE(r.ok()) << c.args[0];
        EXPECT_NE(r.error.find(c.mentions), std::string::npos) << r.error;
    }
}

// "--" ends the options. The game takes no operands, so a word after it (or a bare word anywhere) is
// refused; a "--" with nothing after it changes nothing.
TEST(CommandLine, DoubleDashEndsTheOptionsAndNoOperandIsTaken) {
    struct Case {
        std::vector<std::string> args;
        const char* error;  // nullptr: understood
    };
    // Only the exact word "--" ends the options, so "--=x" is still looked up as an option. After
    // it even "--headless" counts as an operand.
    const Case cases[] = {
        {{"--"}, nullptr},
        {{"--headless", "--"}, nullptr},
        {{"--script", "--"}, nullptr},  // a value, as any option's next word
        {{"--", "x"}, "unexpected operand 'x'"},
        {{"--", "--headless"}, "unexpected operand '--headless'"},
        {{"--", "--"}, "unexpected operand '--'"},
        {{"--headless", "--", ""}, "unexpected operand ''"},
        {{"play.txt"}, "unexpected operand 'play.txt'"},
        {{"-"}, "unexpected operand '-'"},
        {{"--=x"}, "unknown option '--=x'"},
        {{"-x"}, "unknown option '-x'"},
    };
    for (const auto& c : cases) {
        auto r = parseCommandLine(c.args);
        std::string line;
        // Brackets keep an empty word visible in a failure: the case ending in "" prints as
        // [--headless][--][].
        for (const auto& a : c.args) line += "[" + a + "]";
        if (!c.error) {
            EXPECT_TRUE(r.ok()) << line << ": " << r.error;
        } else {
            EXPECT_NE(r.error.find(c.error), std::string::npos) << line << ": " << r.error;
        }
    }
    // Success alone would not show what was stored: the option before "--" must survive, and
    // --script must hold "--" as its value.
    auto r = parseCommandLine({"--headless", "--"});
    EXPECT_TRUE(r.options.headless);
    EXPECT_EQ(parseCommandLine({"--script", "--"}).options.script, "--");
}

TEST(CommandLine, BothEndsOfTheTimeStepRangeAreTaken) {
    for (const char* dt : {"0.001", "0.05"}) {
        auto r = parseCommandLine({"--fixed-dt", dt});
        EXPECT_TRUE(r.ok()) << dt << ": " << r.error;
    }
}

}  // namespace

namespace {

// --help: every option on a line of its own, and every option listed is one the parser knows.
TEST(CommandLine, HelpListsEveryOptionOnItsOwnLine) {
    std::istringstream in(rb::app::usage());
    std::map<std::string, int> listed;
    for (std::string line; std::getline(in, line);) {
        // rfind from position 0 can match nowhere but at the start, so this is a prefix test;
        // headings and wrapped text are passed over.
        if (line.rfind("  -", 0) != 0) continue;
        std::istringstream words(line);
        std::string name, value;
        words >> name;
        // The help line gives the short name first, so the long one is the second word.
        if (name == "-h,") words >> name;
        words >> value;
        ++listed[name];
        // A placeholder in capitals takes a value; anything else there is the description.
        bool takesValue = !value.empty() && std::all_of(value.begin(), value.end(), [](char c) {
            // The cast matters: isupper is undefined for a negative char. The 'x' is let through
            // for WxH.
            return std::isupper(static_cast<unsigned char>(c)) || c == 'x' || c == '|';
        });
        std::vector<std::string> args{name};
        if (takesValue)
            args.push_back(value == "N" ? "3" : value == "S" ? "0.01" : value == "WxH" ? "640x480" : "x");
        auto r = parseCommandLine(args);
        // Other errors are accepted here, since a sample value need not suit the option; just the
        // name has to be known.
        EXPECT_EQ(r.error.find("unknown option"), std::string::npos) << line << ": " << r.error;
    }
    // Now the other way round. Looking up a missing name in the map yields 0 and a name listed
    // twice yields 2, so both fail.
    for (const char* known :
         {"--headless", "--scene", "--script", "--fixed-dt", "--max-fps", "--data-dir", "--window",
          "--fullscreen", "--screenshot", "--log", "--lang", "--help", "--version"})
        EXPECT_EQ(listed[known], 1) << known << " is not on exactly one line of --help";
    EXPECT_LT(rb::app::usage().find("-h, --help"), std::string::npos);
}

// The shapes help2man reads: the synopsis first, and --version's version, copyright and licence lines.
TEST(CommandLine, HelpAndVersionHaveTheUsualShape) {
    EXPECT_EQ(rb::app::usage().rfind("Usage: rollingbits [OPTION]...\n", 0), 0u) << rb::app::usage();
    std::istringstream in(rb::app::versionText("1.2.3"));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "rollingbits (Rolling Bits) 1.2.3");
    EXPECT_EQ(lines[1], "Copyright (C) 2026 The Rolling Bits developers");
    EXPECT_EQ(lines[2].rfind("License MIT: ", 0), 0u) << lines[2];
}

// The --log file never holds more than its limit twice over: FILE, then FILE.1, the newest lines in FILE.
TEST(LogFile, RotatesAtItsLimitKeepingTheNewestLines) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on side by side out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("rb_logfile_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "game.log").string();
    rb::app::LogFile log(path, 1000);
    ASSERT_TRUE(log.open());
    // The last lines take 50 bytes each with their newline, so about 20 fill a file. The whole run
    // writes over 60,000 bytes and forces many rotations.
    for (int i = 0; i < 1280; ++i) log.write("line " + std::to_string(i) + std::string(40, '.'));
    EXPECT_LE(fs::file_size(path), 1000u);
    EXPECT_LE(fs::file_size(path + ".1"), 1000u);
    // The older file must be nearly full: rotating much too early would also respect the limit but
    // throw lines away.
    EXPECT_GT(fs::file_size(path + ".1"), 900u);
    EXPECT_FALSE(fs::exists(path + ".2"));
    std::ifstream in(path);
    std::string last, line;
    while (std::getline(in, line)) last = line;
    EXPECT_EQ(last, "line 1279" + std::string(40, '.'));
    fs::remove_all(dir);
}

}  // namespace
