// [E2E][Boot] Scripted runs of the real program, headless, through the real buttons, each in a fresh data
// directory: the consent dialog, the menu, a level and back, and what the save file says afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "game_run.h"
#include "progress/nrbf.h"

namespace {

namespace fs = std::filesystem;

using rbtest::GameRun;

class BootFlow : public ::testing::Test {
protected:
    fs::path dir;  // scripts and the player's data directory
    fs::path data;

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "rb_e2e_XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        dir = pattern;
        data = dir / "data";
    }
    void TearDown() override { fs::remove_all(dir); }

    GameRun play(const std::string& script, const std::string& extra = "") {
        const fs::path file = dir / "play.txt";
        std::ofstream(file) << script;
        std::string args =
            "--headless --data-dir '" + data.string() + "' --script '" + file.string() + "'" + extra;
        return rbtest::runGame(RB_GAME_BINARY, args);
    }

    rb::nrbf::Dictionary save() const {
        std::ifstream in(data / "game.data", std::ios::binary);
        std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), {});
        auto r = rb::nrbf::readDictionary(b);
        EXPECT_TRUE(r.ok()) << r.error;
        return r.dictionary;
    }
    template <class T>
    T saved(std::string_view key) const {
        auto d = save();
        const auto* v = rb::nrbf::find(d, key);
        EXPECT_TRUE(v && std::holds_alternative<T>(*v)) << key;
        return v && std::holds_alternative<T>(*v) ? std::get<T>(*v) : T{};
    }
};

const char* const kAsk = "新用户打开隐私政䇿询问";
const char* const kAccepted = "同意隐私政䇿";
const char* const kAds = "<color=#0088AA>ManagerAds 初始化</color>";
const char* const kAdsDenied = "<color=#0088AA>Ads (AdSdkStarter)</color> 关闭权限";
const char* const kAdsOpened = "<color=#0088AA>Ads (AdSdkStarter)</color> 打开权限";

TEST_F(BootFlow, ANewPlayerWhoDeclinesQuitsAndIsAskedAgainNextTime) {
    GameRun r = play("frames 2\npress Manager.privacyCancel\nwait 1\ncount MainUI\n");
    EXPECT_EQ(r.code, 0) << r.all();
    EXPECT_TRUE(r.has(kAsk));
    EXPECT_TRUE(r.has("不同意隐私政䇿"));
    EXPECT_TRUE(r.has("Game out."));
    EXPECT_FALSE(r.mentions("count MainUI")) << "the game quit before the script went on";
    EXPECT_TRUE(r.has(kAdsDenied));
    EXPECT_FALSE(r.has(kAdsOpened));
    EXPECT_FALSE(saved<bool>("privacyPolicy"));

    GameRun again = play("frames 2\nquit\n");
    EXPECT_TRUE(again.has(kAsk)) << again.all();
}

TEST_F(BootFlow, AcceptingStartsTheAdsThenOpensTheMenuAndQuittingThereSavesNothing) {
    GameRun r = play(
        "frames 2\npress Manager.privacySure\nwait 0.5\ncount MainUI\ncount Manager\n"
        "press MainUI.mainBtn[2]\npress MainUI.mainBtn[4]\n");
    EXPECT_EQ(r.code, 0) << r.all();
    int accepted = r.at(kAccepted), ads = r.at(kAds), menu = r.at("To main.");
    EXPECT_TRUE(accepted >= 0 && accepted < ads && ads < menu) << r.all();
    // Device data stays denied until the answer; then the offline SDK starts and its banner never loads.
    int denied = r.at(kAdsDenied), asked = r.at(kAsk), opened = r.at(kAdsOpened);
    EXPECT_TRUE(denied >= 0 && denied < asked && ads < opened && opened < menu) << r.all();
    auto failed = std::find_if(r.lines.begin(), r.lines.end(), [](const std::string& l) {
        return l.starts_with("Developer callback onAdLoadFail: ") && l.ends_with(" 加载失败");
    });
    EXPECT_NE(failed, r.lines.end()) << r.all();
    EXPECT_FALSE(r.mentions("Developer is banner ready"));
    // No app key (32 hexadecimal digits) reaches the log.
    const std::regex key("[0-9a-fA-F]{32}");
    for (auto& l : r.lines) EXPECT_FALSE(std::regex_search(l, key)) << l;
    EXPECT_TRUE(r.has("count MainUI = 1"));
    EXPECT_TRUE(r.has("Game out."));
    // The consent reaches the file only with a level start: asked again at the next start.
    EXPECT_FALSE(saved<bool>("privacyPolicy"));
    EXPECT_TRUE(play("frames 2\nquit\n").has(kAsk));
}

TEST_F(BootFlow, StartingALevelSavesProgressAndAReturningPlayerGoesStraightToTheMenu) {
    GameRun first = play(
        "frames 2\npress Manager.privacySure\nwait 0.5\npress MainUI.mainBtn[1]\n"
        "press MainUI.sclectBtn[5]\nwait 0.5\ncount SceneSytem\n"
        "press SceneSytem.sysBtn\npress SceneSytem.outBtn\nwait 0.5\ncount MainUI\nquit\n");
    EXPECT_EQ(first.code, 0) << first.all();
    EXPECT_TRUE(first.has("Play scene XOR"));
    EXPECT_TRUE(first.has("count SceneSytem = 1"));
    EXPECT_TRUE(first.has("count MainUI = 1"));
    // The file holds the level being left (0) and the highest level reached.
    EXPECT_TRUE(saved<bool>("privacyPolicy"));
    EXPECT_EQ(saved<std::int32_t>("currentPlay"), 0);
    EXPECT_EQ(saved<std::int32_t>("maxSave"), 5);
    const std::string id = saved<std::string>("idClient");

    // Next time: no dialog. Level 2 from the list saves 0 as the level left; back in the menu, start
    // continues with level 2 and saves 2.
    GameRun second = play(
        "frames 2\nwait 0.5\npress MainUI.mainBtn[1]\npress MainUI.sclectBtn[2]\nwait 0.5\n"
        "press SceneSytem.sysBtn\npress SceneSytem.outBtn\nwait 0.5\n"
        "press MainUI.mainBtn[0]\nwait 0.5\nquit\n");
    EXPECT_EQ(second.code, 0) << second.all();
    EXPECT_TRUE(second.has("保存值同意过隐私政䇿"));
    EXPECT_FALSE(second.has(kAsk));
    EXPECT_EQ(
        std::count(second.lines.begin(), second.lines.end(), "<color=#00AAFF>Next play scene </color>2"), 2);
    EXPECT_EQ(saved<std::int32_t>("currentPlay"), 2);
    EXPECT_EQ(saved<std::int32_t>("maxSave"), 5);
    EXPECT_EQ(saved<std::string>("idClient"), id);

    // And the run after that starts where the file says: level 2.
    GameRun third = play("frames 2\nwait 0.5\npress MainUI.mainBtn[0]\nwait 0.5\nquit\n");
    EXPECT_TRUE(third.has("<color=#00AAFF>Next play scene </color>2")) << third.all();
}

TEST_F(BootFlow, TheJumpFromTheLastLevelIsRefused) {
    GameRun setUp = play(
        "frames 2\npress Manager.privacySure\nwait 0.5\npress MainUI.mainBtn[1]\n"
        "press MainUI.sclectBtn[9]\nwait 0.5\nquit\n");
    ASSERT_EQ(setUp.code, 0) << setUp.all();
    GameRun r = play(
        "wait 0.5\npress MainUI.mainBtn[1]\npress MainUI.sclectBtn[9]\nwait 0.5\n"
        "press SceneSytem.sysBtn\npress SceneSytem.jumpBtu\nwait 0.5\ncount SceneSytem\nquit\n");
    EXPECT_EQ(r.code, 0) << r.all();
    EXPECT_TRUE(r.has("warning: press SceneSytem.jumpBtu refused: hidden")) << r.all();
    EXPECT_TRUE(r.has("count SceneSytem = 1"));
    EXPECT_EQ(std::count(r.lines.begin(), r.lines.end(), "<color=#00AAFF>Next play scene </color>9"), 1);
    EXPECT_FALSE(r.mentions("Next play scene </color>10"));
}

TEST_F(BootFlow, ADamagedSaveIsMovedAsideAndThePlayerStartsAsNew) {
    fs::create_directories(data);
    std::ofstream(data / "game.data", std::ios::binary) << "not a save at all";
    GameRun r = play("frames 2\nquit\n");
    EXPECT_EQ(r.code, 0) << r.all();
    EXPECT_TRUE(r.mentions("game.data.bad")) << r.all();
    EXPECT_TRUE(r.has(kAsk));
    std::ifstream bad(data / "game.data.bad", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(bad), {}), "not a save at all");
    EXPECT_FALSE(saved<bool>("privacyPolicy"));
}

TEST_F(BootFlow, TheDemoShowsTheBootFlow) {
    const fs::path out = dir / "demo.log";
    std::string cmd = std::string(RB_GAME_BINARY) + " --headless --data-dir '" + data.string() + "' --log '" +
                      out.string() + "' > /dev/null 2>&1";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(out);
    std::string log((std::istreambuf_iterator<char>(in)), {});
    for (const char* line : {kAsk, kAccepted, "To main.", "Play scene AND", "count SceneSytem = 1"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

}  // namespace
