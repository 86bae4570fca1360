// [App][Exit] the program's exit codes and messages for bad input, run as a player would.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game_run.h"

namespace {

rbtest::GameRun runGame(const std::string& args) {
    // A hang (a script read that never ends) fails the case in seconds instead of stalling the suite.
    return rbtest::runGame("timeout -k 5 60 " + std::string(RB_GAME_BINARY), args);
}

// A data folder of this test process's own: two copies of the game on one folder refuse each other.
std::string dataDirArg() {
    return " --data-dir " + std::filesystem::temp_directory_path().string() + "/rb_exit_data_" +
           std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// The process id in the directory name keeps test programs running at the same time out of each
// other's files. Within one process, a second call with the same name replaces the text.
std::string tempFile(const std::string& name, const std::string& text) {
    auto dir = std::filesystem::temp_directory_path() / ("rb_exit_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto p = dir / name;
    // The unnamed stream closes at the end of this statement, so the text is written out before
    // the game opens the file.
    std::ofstream(p) << text;
    return p.string();
}

TEST(Exit, BadInputGivesOneClearMessageAndCodeTwo) {
    struct Case {
        std::string args;
        std::string says;
    };
    std::string dataDir = dataDirArg();
    const auto scriptDir =
        (std::filesystem::path(tempFile("unused.txt", "")).parent_path() / "play.d").string();
    std::filesystem::create_directories(scriptDir);
    const Case cases[] = {
        {"--bogus", "unknown option '--bogus'"},
        {"--headless --script /nonexistent/play.txt", "cannot read script '/nonexistent/play.txt'"},
        {"--headless --script " + tempFile("bad.txt", "wait 1\nfly away\n"),
         "bad.txt:2: unknown command 'fly'"},
        {"--headless --scene 99" + dataDir, "there is no scene 99"},
        {"--headless" + dataDir + " --script " + tempFile("press.txt", "press NoSuch.button\n"),
         "press.txt:1: press NoSuch.button: no live NoSuch"},
        {"--headless --script " + scriptDir, "script '" + scriptDir + "' is a directory"},
        {"--headless --script " + tempFile("until.txt", "until-log \"Save done.\" 2147483648\n"),
         "until.txt:1: until-log needs a timeout above 0 and at most 86400 seconds"},
        // Control bytes and escape sequences from a script are shown, never sent to the terminal.
        {"--headless --script " + tempFile("esc.txt",
                                           "wait 1\n\x1b[2J\x1b]0;owned\x07\x9b"
                                           "fly\n"),
         "esc.txt:2: unknown command '\\x1b[2J\\x1b]0;owned\\x07\\x9bfly'"},
        {"--headless --script " + tempFile("bom.txt",
                                           "\xEF\xBB\xBF"
                                           "fly\n"),
         "bom.txt:1: unknown command 'fly'"},
    };
    for (const auto& c : cases) {
        rbtest::GameRun r = runGame(c.args);
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.all();
        EXPECT_NE(r.all().find(c.says), std::string::npos) << c.args << "\n" << r.all();
        EXPECT_EQ(r.all().find('\x1b'), std::string::npos) << c.args << "\n" << r.all();
    }
}

// A script is read only from a plain file of a sensible size: a device or a pipe would never end or
// never answer. The timeout only ends a hang the test would otherwise wait out.
TEST(Exit, ADeviceAPipeOrAHugeFileAsScriptIsBadInput) {
    const std::string fifo = tempFile("unused_fifo.txt", "");
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = tempFile("huge.txt", std::string(3u << 20, '#'));
    const struct {
        std::string path, says;
    } cases[] = {
        {"/dev/zero", "script '/dev/zero' is not a regular file"},
        {fifo, "is not a regular file"},
        {huge, "huge.txt' is 3145728 bytes long; a script is at most 1048576"},
    };
    for (const auto& c : cases) {
        rbtest::GameRun r = runGame("--headless" + dataDirArg() + " --script " + c.path);
        EXPECT_EQ(r.code, 2) << c.path << "\n" << r.all();
        EXPECT_TRUE(r.mentions(c.says)) << c.path << "\n" << r.all();
    }
    std::filesystem::remove(fifo);
    std::filesystem::remove(huge);
}

TEST(Exit, AScriptStartingWithAByteOrderMarkRunsFromItsFirstLine) {
    std::string dataDir = dataDirArg();
    rbtest::GameRun r = runGame("--headless" + dataDir + " --script " +
                                tempFile("bom_ok.txt",
                                         "\xEF\xBB\xBF"
                                         "count Manager\nquit\n"));
    EXPECT_EQ(r.code, 0) << r.all();
    EXPECT_TRUE(r.has("count Manager = 1")) << r.all();
}

TEST(Exit, UntilLogTimeoutGivesCodeOne) {
    std::string dataDir = dataDirArg();
    rbtest::GameRun r =
        runGame("--headless" + dataDir + " --script " + tempFile("wait.txt", "until-log \"never said\" 2\n"));
    EXPECT_EQ(r.code, 1) << r.all();
    EXPECT_NE(r.all().find("timed out after 2 s"), std::string::npos) << r.all();

    // The text waited for comes from the script: quoted in the error line, its escapes stay inert.
    r = runGame("--headless" + dataDir + " --script " +
                tempFile("wait_esc.txt", "until-log \"\x1b[31m\" 0.5\n"));
    EXPECT_EQ(r.code, 1) << r.all();
    EXPECT_TRUE(r.mentions("until-log \"\\x1b[31m\" timed out after 0.5 s")) << r.all();
    EXPECT_EQ(r.all().find('\x1b'), std::string::npos) << r.all();
}

// --help and --version answer on standard output and exit 0; when the answer cannot be written the
// run fails, saying so on standard error. A trailing "--" changes nothing; an operand is bad input.
TEST(Exit, HelpAndVersionAnswerOnStandardOutput) {
    const std::string bin = rbtest::shellQuote(RB_GAME_BINARY);
    struct Case {
        std::string args;  // for the shell, after the binary
        int code;
        std::string stdoutStarts;  // what the first line of standard output must be
        std::string stderrHas;
    };
    const Case cases[] = {
        {"--help", 0, "Usage: rollingbits [OPTION]...", ""},
        {"-h --", 0, "Usage: rollingbits [OPTION]...", ""},
        {"--version", 0, "rollingbits (Rolling Bits) " RB_PROJECT_VERSION, ""},
        {"--help > /dev/full", 1, "", "rollingbits: write error: No space left on device"},
        {"--version > /dev/full", 1, "", "rollingbits: write error: No space left on device"},
        {"--help -- extra", 2, "", "rollingbits: unexpected operand 'extra'"},
    };
    for (const auto& c : cases) {
        // Standard output to a file (or /dev/full), so only standard error comes through the pipe.
        const std::string out =
            std::filesystem::temp_directory_path().string() + "/rb_exit_out_" + std::to_string(::getpid());
        std::string err;
        std::string command = "{ " + bin + " " + c.args;
        if (c.args.find('>') == std::string::npos) command += " > " + out;
        int code = rbtest::runShell(command + "; }", err);
        EXPECT_EQ(code, c.code) << c.args << "\n" << err;
        if (!c.stderrHas.empty()) {
            EXPECT_NE(err.find(c.stderrHas), std::string::npos) << c.args << "\n" << err;
        } else {
            EXPECT_EQ(err, "") << c.args;
        }
        if (!c.stdoutStarts.empty()) {
            std::ifstream in(out);
            std::string first;
            std::getline(in, first);
            EXPECT_EQ(first, c.stdoutStarts) << c.args;
        }
        std::filesystem::remove(out);
    }
}

}  // namespace
