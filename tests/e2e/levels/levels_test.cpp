// [E2E][Levels] Every gate level played through from the menu by the real program, headless, through
// the real buttons only, each in a fresh data directory: every table completed (a wrong run included,
// its mark shown and cleared at the next start), the next-table and next-level offers taken, and the
// next level reached; the binary lesson's seven steps with their narrator lines; the full adder's passes
// (in play, paused and stepped, in turbo at a faster speed). Each level's script says, in its "#>" lines,
// what the game must log, in order.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game_run.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct LevelCase {
    const char* name;
    const char* script;
};

const LevelCase kLevels[] = {
    {"Lesson", "level0_lesson.txt"}, {"AND", "level1_and.txt"},
    {"OR", "level2_or.txt"},         {"NOT", "level3_not.txt"},
    {"NAND", "level4_nand.txt"},     {"XOR", "level5_xor.txt"},
    {"Binary", "level6_binary.txt"}, {"HalfFree", "level7_half_free.txt"},
    {"Half", "level8_half.txt"},     {"FullFree", "level9_full.txt"},
};

void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<std::string> expectations(const fs::path& script) {
    std::vector<std::string> out;
    std::ifstream in(script);
    for (std::string l; std::getline(in, l);)
        if (l.rfind("#> ", 0) == 0) out.push_back(l.substr(3));
    return out;
}

using rbtest::GameRun;

class LevelPlay : public ::testing::TestWithParam<LevelCase> {
protected:
    fs::path data;

    void SetUp() override {
        data = rbtest::freshTempDir("rb_levels_");
        ASSERT_FALSE(data.empty());
    }
    void TearDown() override { fs::remove_all(data); }

    GameRun play(const fs::path& script) {
        std::string args = "--headless --data-dir '" + data.string() + "' --script '" + script.string() + "'";
        return rbtest::runGame(RB_GAME_BINARY, args);
    }
};

// Success when the run logged every wanted line (each a part of a line), in this order.
::testing::AssertionResult loggedInOrder(const GameRun& r, const std::vector<std::string>& want) {
    std::size_t at = 0;
    for (const std::string& w : want) {
        while (at < r.lines.size() && r.lines[at].find(w) == std::string::npos) ++at;
        if (at >= r.lines.size())
            return ::testing::AssertionFailure() << "not logged (in this order): " << w << "\n" << r.all();
        ++at;
    }
    return ::testing::AssertionSuccess();
}

TEST_P(LevelPlay, EveryTableIsCompletedThroughTheButtonsAndTheNextLevelOpens) {
    const fs::path script = fs::path(RB_LEVEL_SCRIPTS) / GetParam().script;
    const std::vector<std::string> want = expectations(script);
    ASSERT_FALSE(want.empty()) << script;
    GameRun r = play(script);
    ASSERT_EQ(r.code, 0) << r.all();
    ASSERT_TRUE(loggedInOrder(r, want));
    // From the level on (the boot scene reports the missing ads SDK as an error of its own).
    std::size_t level = 0;
    while (level < r.lines.size() && r.lines[level].find(want.front()) == std::string::npos) ++level;
    for (std::size_t i = level; i < r.lines.size(); ++i) {
        const std::string& l = r.lines[i];
        EXPECT_NE(l.rfind("error: ", 0), 0u) << l;
        EXPECT_EQ(l.find("This is Null."), std::string::npos) << l;
        EXPECT_EQ(l.find("未解除事件"), std::string::npos) << l;
        // A refused press is one the script meant to be refused.
        if (l.find(" refused: ") != std::string::npos) {
            bool meant = false;
            for (const std::string& w : want) meant = meant || l.find(w) != std::string::npos;
            EXPECT_TRUE(meant) << l;
        }
    }
}

// The half adder is the machine a long step breaks first (its carry overtakes its sum): at both ends
// of the time steps the command line takes it fills every table; a step outside them is refused.
TEST(LevelTimeStep, TheHalfAdderIsRightAtBothEndsOfTheRangeAndNothingOutsideIsTaken) {
    const fs::path script = fs::path(RB_LEVEL_SCRIPTS) / "level8_half.txt";
    for (const char* dt : {"0.001", "0.05"}) {
        SCOPED_TRACE(dt);
        const std::string pattern = rbtest::freshTempDir("rb_levels_").string();
        ASSERT_FALSE(pattern.empty());
        GameRun r =
            rbtest::runGame(RB_GAME_BINARY, "--headless --fixed-dt " + std::string(dt) + " --data-dir '" +
                                                pattern + "' --script '" + script.string() + "'");
        fs::remove_all(pattern);
        EXPECT_EQ(r.code, 0) << r.all();
        EXPECT_TRUE(loggedInOrder(r, expectations(script)));
    }
    for (const char* dt : {"0.0009", "0.06", "0.19", "1", "1e-20"}) {
        GameRun r = rbtest::runGame(RB_GAME_BINARY, "--headless --fixed-dt " + std::string(dt) +
                                                        " --script '" + script.string() + "'");
        EXPECT_EQ(r.code, 2) << dt << "\n" << r.all();
        EXPECT_TRUE(r.mentions("is not a time step between 0.001 and 0.05 seconds")) << dt << "\n" << r.all();
    }
}

std::string levelName(const ::testing::TestParamInfo<LevelCase>& info) {
    return info.param.name;
}
INSTANTIATE_TEST_SUITE_P(Levels, LevelPlay, ::testing::ValuesIn(kLevels), levelName);

}  // namespace
