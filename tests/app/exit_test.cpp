// [App][Exit] the program's exit codes and messages for bad input, run as a player would.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct GameRun {
    int code;
    std::string output;
};

GameRun runGame(const std::string& args) {
    std::string cmd = std::string(RB_GAME_BINARY) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    GameRun r{-1, {}};
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) r.output.append(buf.data(), n);
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string tempFile(const std::string& name, const std::string& text) {
    auto dir = std::filesystem::temp_directory_path() / ("rb_exit_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto p = dir / name;
    std::ofstream(p) << text;
    return p.string();
}

TEST(Exit, BadInputGivesOneClearMessageAndCodeTwo) {
    struct Case {
        std::string args;
        std::string says;
    };
    std::string dataDir = " --data-dir " + std::filesystem::temp_directory_path().string() + "/rb_exit_data";
    const Case cases[] = {
        {"--bogus", "unknown option '--bogus'"},
        {"--headless --script /nonexistent/play.txt", "cannot read script '/nonexistent/play.txt'"},
        {"--headless --script " + tempFile("bad.txt", "wait 1\nfly away\n"), "bad.txt:2: unknown command 'fly'"},
        {"--headless --scene 99" + dataDir, "there is no scene 99"},
        {"--headless" + dataDir + " --script " + tempFile("press.txt", "press NoSuch.button\n"),
         "press.txt:1: press NoSuch.button: no live NoSuch"},
    };
    for (const auto& c : cases) {
        GameRun r = runGame(c.args);
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
    }
}

TEST(Exit, UntilLogTimeoutGivesCodeOne) {
    std::string dataDir = " --data-dir " + std::filesystem::temp_directory_path().string() + "/rb_exit_data";
    GameRun r = runGame("--headless" + dataDir + " --script " +
                    tempFile("wait.txt", "until-log \"never said\" 2\n"));
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("timed out after 2 s"), std::string::npos) << r.output;
}

TEST(Exit, HelpAndVersion) {
    EXPECT_EQ(runGame("--help").code, 0);
    GameRun v = runGame("--version");
    EXPECT_EQ(v.code, 0);
    EXPECT_EQ(v.output.rfind("rollingbits ", 0), 0u);
}

}  // namespace
