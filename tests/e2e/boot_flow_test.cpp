// [E2E][Boot] Scripted runs of the real program, headless, through the real buttons, each in a fresh data
// directory: the consent dialog, the menu, a level and back, and what the save file says afterwards.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "../game/progress/mono_tools.h"
#include "game_run.h"
#include "progress/nrbf.h"

namespace {

namespace fs = std::filesystem;

using rbtest::GameRun;

// Fixture for tests that start the real program. play() runs one script and waits for its outcome,
// and save() and saved() then read what that run left on disk. Several play() calls in one test
// share the data folder, so the next run meets the previous one's save as a returning player
// would; a test that wants a new player again removes data between runs.
class BootFlow : public ::testing::Test {
protected:
    fs::path dir;  // scripts and the player's data directory
    // SetUp names this folder but does not create it, so a test that plants files there has to
    // call create_directories first.
    fs::path data;

    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable string that
        // lives on: after the call it holds the real folder name. If the call fails, the ASSERT
        // leaves SetUp with dir still empty and googletest skips the test body.
        std::string pattern = (fs::temp_directory_path() / "rb_e2e_XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        dir = pattern;
        data = dir / "data";
    }
    void TearDown() override { fs::remove_all(dir); }

    // env: assignments the run starts with ("LC_ALL=... "), as a shell reads them.
    GameRun play(const std::string& script, const std::string& extra = "", const std::string& env = "") {
        // The same script file is overwritten by each call, so runs made through play() must
        // follow one another.
        const fs::path file = dir / "play.txt";
        // The unnamed stream is closed at the end of this statement, which puts the script on disk
        // before the game is started to read it.
        std::ofstream(file) << script;
        // extra is glued on right after the closing quote, so a caller starts it with a space, as
        // in " --lang zh".
        std::string args =
            "--headless --data-dir '" + data.string() + "' --script '" + file.string() + "'" + extra;
        // env is joined to the binary's path without a separator, so it has to end in a space or
        // the shell would read both as one word.
        return rbtest::runGame(env + RB_GAME_BINARY, args);
    }

    // Parses the save as it is on disk at this moment. A file that cannot be opened reads as no
    // bytes. The check is an EXPECT because ASSERT macros only work in functions returning void.
    rb::nrbf::Dictionary save() const {
        std::ifstream in(data / "game.data", std::ios::binary);
        std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), {});
        auto r = rb::nrbf::readDictionary(b);
        EXPECT_TRUE(r.ok()) << r.error;
        return r.dictionary;
    }
    // T must be exactly the type stored, such as std::int32_t for the level numbers, since nothing
    // is converted. A missing key or another type records a failure and yields T{}, so
    // EXPECT_FALSE(saved<bool>(...)) cannot quietly pass on a key that is absent.
    template <class T>
    T saved(std::string_view key) const {
        // The dictionary is kept in a local because v is a pointer that is still read in the lines
        // below.
        auto d = save();
        const auto* v = rb::nrbf::find(d, key);
        EXPECT_TRUE(v && std::holds_alternative<T>(*v)) << key;
        return v && std::holds_alternative<T>(*v) ? std::get<T>(*v) : T{};
    }
};

// These texts are searched for in the game's log, so their characters and colour tags have to stay
// exactly as the game writes them.
const char* const kAsk = "新用户打开隐私政䇿询问";
const char* const kAccepted = "同意隐私政䇿";
const char* const kAds = "<color=#0088AA>ManagerAds 初始化</color>";
// The denied and opened lines differ only in their last words, which lets a test place the change
// of permission before or after other events.
const char* const kAdsDenied = "<color=#0088AA>Ads (AdSdkStarter)</color> 关闭权限";
const char* const kAdsOpened = "<color=#0088AA>Ads (AdSdkStarter)</color> 打开权限";

// Declining must end the run by itself: the count command after the wait is there to show that the
// script never got that far. The second run uses the same data folder and has to ask again.
TEST_F(BootFlow, ANewPlayerWhoDeclinesQuitsAndIsAskedAgainNextTime) {
    GameRun r = play("frames 2\npress Manager.privacyCancel\nwait 1\ncount MainUI\n");
    EXPECT_EQ(r.code, 0) << r.all();
    EXPECT_TRUE(r.has(kAsk));
    EXPECT_TRUE(r.has("不同意隐私政䇿"));
    EXPECT_TRUE(r.has("Game out."));
    EXPECT_FALSE(r.mentions("count MainUI")) << "the game quit before the script went on";
    EXPECT_TRUE(r.has(kAdsDenied));
    EXPECT_FALSE(r.has(kAdsOpened));
    // This also requires the key to be there: a player who declines still gets a save, with the
    // answer stored as false.
    EXPECT_FALSE(saved<bool>("privacyPolicy"));

    GameRun again = play("frames 2\nquit\n");
    EXPECT_TRUE(again.has(kAsk)) << again.all();
}

// The script has no quit command. It ends with two presses in the menu, and the run is expected to
// log "Game out." and exit with 0.
TEST_F(BootFlow, AcceptingStartsTheAdsThenOpensTheMenuAndTheAnswerOutlivesAQuitThere) {
    GameRun r = play(
        "frames 2\npress Manager.privacySure\nwait 0.5\ncount MainUI\ncount Manager\n"
        "press MainUI.mainBtn[2]\npress MainUI.mainBtn[4]\n");
    EXPECT_EQ(r.code, 0) << r.all();
    // at() gives an index into r.lines. The chain starts from accepted >= 0 and must rise
    // strictly, so a line that is missing, with a negative index, breaks it just as a wrong order
    // does.
    int accepted = r.at(kAccepted), ads = r.at(kAds), menu = r.at("To main.");
    EXPECT_TRUE(accepted >= 0 && accepted < ads && ads < menu) << r.all();
    // Device data stays denied until the answer; then the offline SDK starts and shows its house banner.
    int denied = r.at(kAdsDenied), asked = r.at(kAsk), opened = r.at(kAdsOpened);
    // ads needs no check of its own for being present, as the chain above has already placed it
    // after accepted.
    EXPECT_TRUE(denied >= 0 && denied < asked && ads < opened && opened < menu) << r.all();
    EXPECT_TRUE(r.has("广告供应商 AdSdkStarter")) << r.all();
    // menu is known to be a real index by now, so a banner line that never came fails here too.
    EXPECT_GT(r.at("<color=#0088AA>Developer is banner ready....</color>"), menu) << r.all();
    EXPECT_FALSE(r.mentions("加载失败"));
    // No app key (32 hexadecimal digits) reaches the log.
    const std::regex key("[0-9a-fA-F]{32}");
    // regex_search looks anywhere in the line, so a key in the middle of a longer message is
    // caught as well.
    for (auto& l : r.lines) EXPECT_FALSE(std::regex_search(l, key)) << l;
    EXPECT_TRUE(r.has("count MainUI = 1"));
    EXPECT_TRUE(r.has("Game out."));
    // The answer is saved when it is given: not asked again at the next start.
    EXPECT_TRUE(saved<bool>("privacyPolicy"));
    // The same data folder again, and a script without a button press: the saved answer alone has
    // to make the game log that consent was given before.
    GameRun again = play("frames 2\nquit\n");
    EXPECT_TRUE(again.has("保存值同意过隐私政䇿")) << again.all();
    EXPECT_FALSE(again.has(kAsk));
}

// A tester's settings for the stand-in SDK, in the real program on a copy of the assets: failing
// loads end in the failure line and no banner; the EU code takes the consent-level path.
TEST_F(BootFlow, TheStandInSettingsRunTheFailureAndTheConsentLevelPaths) {
    // The game is pointed at this folder through RB_ASSETS. Config is a real directory here and
    // the other entries are links into the real assets, so writing ads.txt leaves the shipped file
    // untouched. Linking Config as well would send that write to the original.
    const fs::path assets = dir / "assets";
    fs::create_directories(assets / "Config");
    for (auto& e : fs::directory_iterator(RB_ASSET_DIR))
        if (e.path().filename() != "Config")
            fs::create_directory_symlink(e.path(), assets / e.path().filename());
    std::ifstream shipped(fs::path(RB_ASSET_DIR) / "Config" / "ads.txt");
    // The shipped settings are read once and stay the base of all three runs, which then differ by
    // a single added line.
    const std::string base((std::istreambuf_iterator<char>(shipped)), {});
    auto playWith = [&](const std::string& extra) {
        // Truncating drops the line added for the previous run, so a failing banner does not carry
        // over into the location runs.
        std::ofstream(assets / "Config" / "ads.txt", std::ios::trunc) << base << "\n" << extra << "\n";
        // Without a save the game asks for consent again, which the script needs: it presses the
        // dialog's accept button.
        fs::remove_all(data);
        const fs::path file = dir / "play.txt";
        std::ofstream(file) << "frames 2\npress Manager.privacySure\nwait 0.5\nquit\n";
        return rbtest::runGame(
            "RB_ASSETS='" + assets.string() + "' " + RB_GAME_BINARY,
            "--headless --data-dir '" + data.string() + "' --script '" + file.string() + "'");
    };

    GameRun failing = playWith("standIn.bannerLoads = fail");
    EXPECT_EQ(failing.code, 0) << failing.all();
    // Only the start and the end of the line are compared, so whatever stands between them may
    // vary.
    auto failed = std::find_if(failing.lines.begin(), failing.lines.end(), [](const std::string& l) {
        return l.starts_with("Developer callback onAdLoadFail: ") && l.ends_with(" 加载失败");
    });
    EXPECT_NE(failed, failing.lines.end()) << failing.all();
    EXPECT_FALSE(failing.mentions("Developer is banner ready"));
    // No location line was added for this run, so 2 is what the shipped settings lead to.
    EXPECT_TRUE(failing.has("Developer callback didGetUserLocation(): 2"));

    GameRun eu = playWith("standIn.locationCode = 1");
    EXPECT_EQ(eu.code, 0) << eu.all();
    int located = eu.at("Developer callback didGetUserLocation(): 1");
    EXPECT_GE(located, 0) << eu.all();
    auto dialog = std::find_if(eu.lines.begin(), eu.lines.end(), [](const std::string& l) {
        return l.find("GDPR consent dialog asked for") != std::string::npos;
    });
    // This check has to come first: if the dialog line were missing, end() minus begin() would be
    // the number of lines, which is larger than located, and the order check below would pass.
    ASSERT_NE(dialog, eu.lines.end()) << eu.all();
    EXPECT_GT(dialog - eu.lines.begin(), located);
    EXPECT_TRUE(eu.mentions("Developer is banner ready"));

    // A value out of range is reported by name with the values allowed, and the game still reaches
    // the menu and exits with 0.
    GameRun wrong = playWith("standIn.locationCode = 7");
    EXPECT_EQ(wrong.code, 0) << wrong.all();
    EXPECT_TRUE(wrong.mentions("standIn.locationCode must be 0, 1 or 2")) << wrong.all();
    EXPECT_TRUE(wrong.has("To main."));
}

// Three runs on one data folder. The first starts level 5, the second continues it and then picks
// level 2, and the third shows that the choice of level 2 was saved.
TEST_F(BootFlow, StartingALevelSavesProgressAndAReturningPlayerGoesStraightToTheMenu) {
    GameRun first = play(
        "frames 2\npress Manager.privacySure\nwait 0.5\npress MainUI.mainBtn[1]\n"
        "press MainUI.sclectBtn[5]\nwait 0.5\ncount SceneSytem\n"
        "press SceneSytem.sysBtn\npress SceneSytem.outBtn\nwait 0.5\ncount MainUI\nquit\n");
    EXPECT_EQ(first.code, 0) << first.all();
    EXPECT_TRUE(first.has("Play scene XOR"));
    EXPECT_TRUE(first.has("count SceneSytem = 1"));
    EXPECT_TRUE(first.has("count MainUI = 1"));
    // The file holds the level started (5) and the highest level reached.
    EXPECT_TRUE(saved<bool>("privacyPolicy"));
    EXPECT_EQ(saved<std::int32_t>("currentPlay"), 5);
    EXPECT_EQ(saved<std::int32_t>("maxSave"), 5);
    // Kept for comparison after the second run: loading a save must carry the player's id over and
    // not make a new one.
    const std::string id = saved<std::string>("idClient");

    // Next time: no dialog, and start continues with the level last played. Then level 2 from the list;
    // back in the menu, start continues with level 2.
    GameRun second = play(
        "frames 2\nwait 0.5\npress MainUI.mainBtn[0]\nwait 0.5\n"
        "press SceneSytem.sysBtn\npress SceneSytem.outBtn\nwait 0.5\n"
        "press MainUI.mainBtn[1]\npress MainUI.sclectBtn[2]\nwait 0.5\n"
        "press SceneSytem.sysBtn\npress SceneSytem.outBtn\nwait 0.5\n"
        "press MainUI.mainBtn[0]\nwait 0.5\nquit\n");
    EXPECT_EQ(second.code, 0) << second.all();
    EXPECT_TRUE(second.has("保存值同意过隐私政䇿"));
    EXPECT_FALSE(second.has(kAsk));
    // The starts expected in the second run: 5 by continuing, 2 from the list, 2 by continuing
    // again.
    const std::vector<std::string> started = {"5", "2", "2"};
    std::vector<std::string> seen;
    // The level is what follows the closing tag, whose text "</color>" is 8 characters long, so a
    // line ending in "</color>5" gives "5".
    for (const auto& l : second.lines)
        if (l.starts_with("<color=#00AAFF>Next play scene </color>"))
            seen.push_back(l.substr(l.find("</color>") + 8));
    EXPECT_EQ(seen, started) << second.all();
    EXPECT_EQ(saved<std::int32_t>("currentPlay"), 2);
    // Playing level 2 lowers currentPlay from 5 to 2 but must leave the highest level reached at
    // 5.
    EXPECT_EQ(saved<std::int32_t>("maxSave"), 5);
    EXPECT_EQ(saved<std::string>("idClient"), id);

    // And the run after that starts where the file says: level 2.
    GameRun third = play("frames 2\nwait 0.5\npress MainUI.mainBtn[0]\nwait 0.5\nquit\n");
    EXPECT_TRUE(third.has("<color=#00AAFF>Next play scene </color>2")) << third.all();
}

// The first run accepts the policy and starts level 9, so the second script can begin in the menu
// without a consent step. There the jump button is pressed from within level 9.
TEST_F(BootFlow, TheJumpFromTheLastLevelIsRefused) {
    GameRun setUp = play(
        "frames 2\npress Manager.privacySure\nwait 0.5\npress MainUI.mainBtn[1]\n"
        "press MainUI.sclectBtn[9]\nwait 0.5\nquit\n");
    // An ASSERT, because the second run proves nothing if this one did not leave the save it
    // builds on.
    ASSERT_EQ(setUp.code, 0) << setUp.all();
    GameRun r = play(
        "wait 0.5\npress MainUI.mainBtn[1]\npress MainUI.sclectBtn[9]\nwait 0.5\n"
        "press SceneSytem.sysBtn\npress SceneSytem.jumpBtu\nwait 0.5\ncount SceneSytem\nquit\n");
    EXPECT_EQ(r.code, 0) << r.all();
    EXPECT_TRUE(r.has("warning: press SceneSytem.jumpBtu refused: hidden")) << r.all();
    EXPECT_TRUE(r.has("count SceneSytem = 1"));
    // The one start is the press in the level list. A jump that restarted level 9 would make it
    // two, and one that went past it would log level 10, which the next line excludes.
    EXPECT_EQ(std::count(r.lines.begin(), r.lines.end(), "<color=#00AAFF>Next play scene </color>9"), 1);
    EXPECT_FALSE(r.mentions("Next play scene </color>10"));
}

// Level 5 is played first so that the save has a higher level than the one being left. Then level
// 2 is left with two more presses following the first at once, without a wait between them, so
// they arrive while the scene is on its way out.
TEST_F(BootFlow, AHurriedTapAfterLeavingALevelChangesNothingMore) {
    GameRun r = play(
        "frames 2\npress Manager.privacySure\nwait 0.5\npress MainUI.mainBtn[1]\npress MainUI.sclectBtn[5]\n"
        "wait 0.5\npress SceneSytem.sysBtn\npress SceneSytem.outBtn\nwait 0.5\n"
        "press MainUI.mainBtn[1]\npress MainUI.sclectBtn[2]\nwait 0.5\npress SceneSytem.sysBtn\n"
        "press SceneSytem.outBtn\npress SceneSytem.outBtn\npress SceneSytem.jumpBtu\nwait 0.5\n"
        "count MainUI\nquit\n");
    EXPECT_EQ(r.code, 0) << r.all();
    int level2 = r.at("<color=#00AAFF>Next play scene </color>2");
    // This must stop the test: a negative level2 would make the iterator below start before the
    // first line.
    ASSERT_GE(level2, 0) << r.all();
    // The earlier visit to level 5 has its own return to the menu, so the counts are taken from
    // the start of level 2 on.
    std::vector<std::string> after(r.lines.begin() + level2, r.lines.end());
    // The first press on outBtn accounts for this one line; the second press must not add another.
    EXPECT_EQ(std::count(after.begin(), after.end(), "To main."), 1) << r.all();
    EXPECT_EQ(std::count(after.begin(), after.end(), "<color=#00AAFF>Save done.</color>"), 0) << r.all();
    EXPECT_TRUE(r.has("warning: press SceneSytem.outBtn refused: the scene is being left")) << r.all();
    EXPECT_TRUE(r.has("warning: press SceneSytem.jumpBtu refused: the scene is being left")) << r.all();
    // Level 3 comes after level 2, so this is the line a jump would have logged had it been
    // carried out.
    EXPECT_FALSE(r.mentions("Next play scene </color>3"));
    EXPECT_TRUE(r.has("count MainUI = 1"));
    // Still the 5 from the first visit: neither level 2 nor the refused jump has changed it.
    EXPECT_EQ(saved<std::int32_t>("maxSave"), 5);
}

TEST_F(BootFlow, ADamagedSaveIsMovedAsideAndThePlayerStartsAsNew) {
    fs::create_directories(data);
    // Plain text, so it cannot be read as a save. The same bytes are looked for afterwards under
    // the new name.
    std::ofstream(data / "game.data", std::ios::binary) << "not a save at all";
    GameRun r = play("frames 2\nquit\n");
    EXPECT_EQ(r.code, 0) << r.all();
    EXPECT_TRUE(r.mentions("game.data.bad")) << r.all();
    EXPECT_TRUE(r.has(kAsk));
    std::ifstream bad(data / "game.data.bad", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(bad), {}), "not a save at all");
    // saved() needs a file that parses, so this also shows that a new save has taken the place of
    // the damaged one.
    EXPECT_FALSE(saved<bool>("privacyPolicy"));
}

// Whatever stands at the save's side names (a link planted by anyone who can write the folder, leftover
// directories) is never followed, reused or destroyed, and does not stop the game from saving.
TEST_F(BootFlow, TheSaveNeverWritesThroughOrDestroysWhatStandsAtItsSideNames) {
    // Both rounds plant the same obstacles except for game.data.tmp, which is first a link to a
    // file outside the data folder and then a directory.
    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "a link at game.data.tmp" : "a directory at game.data.tmp");
        fs::remove_all(data);
        // A directory with a file in it already holds the name a damaged save is first moved to,
        // so the game has to choose another one, game.data.bad.1.
        fs::create_directories(data / "game.data.bad");
        std::ofstream(data / "game.data.bad" / "notes.txt") << "mine";
        const fs::path victim = dir / "victim.txt";
        std::ofstream(victim) << "do not touch";
        if (link)
            fs::create_symlink(victim, data / "game.data.tmp");
        else
            fs::create_directory(data / "game.data.tmp");
        // The damaged save forces the move aside, and the accepted policy and the level started
        // afterwards force new saves, so both side names come into play in one run.
        std::ofstream(data / "game.data", std::ios::binary) << "not a save at all";
        // A leftover with an ending after .tmp, unlike the two things above, is expected to be
        // gone after the run.
        std::ofstream(data / "game.data.tmp.k1lled00") << "half a save";

        GameRun r = play(
            "frames 2\npress Manager.privacySure\nwait 0.5\npress MainUI.mainBtn[1]\n"
            "press MainUI.sclectBtn[3]\nwait 0.5\nquit\n");
        EXPECT_EQ(r.code, 0) << r.all();
        EXPECT_FALSE(r.mentions("Save failed")) << r.all();
        EXPECT_FALSE(r.mentions("New user save failed")) << r.all();
        EXPECT_TRUE(r.mentions("it is kept as game.data.bad.1")) << r.all();

        std::ifstream v(victim);
        // Had a save been written through the link, this text would have been replaced.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(v), {}), "do not touch");
        // In the directory round this only says that no link is there, as is_symlink is also false
        // for a missing entry. That the directory still exists follows from the list of names
        // below.
        EXPECT_EQ(fs::is_symlink(data / "game.data.tmp"), link);
        std::ifstream notes(data / "game.data.bad" / "notes.txt");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(notes), {}), "mine");
        std::ifstream bad(data / "game.data.bad.1", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(bad), {}), "not a save at all");
        EXPECT_FALSE(fs::exists(data / "game.data.tmp.k1lled00"));
        EXPECT_TRUE(saved<bool>("privacyPolicy"));
        EXPECT_EQ(saved<std::int32_t>("currentPlay"), 3);
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(data)) names.push_back(e.path().filename().string());
        // directory_iterator gives entries in no fixed order, so the names are sorted before they
        // are compared with a sorted list.
        std::sort(names.begin(), names.end());
        // The whole folder is compared, so a temporary file left by any of the saves would show
        // up. The lock file is expected to remain after the run.
        EXPECT_EQ(names, (std::vector<std::string>{"game.data", "game.data.bad", "game.data.bad.1",
                                                   "game.data.lock", "game.data.tmp"}));
    }
}

// A new player's first start speaks the locale's language (LC_ALL over LC_MESSAGES over LANG; Chinese
// for any Chinese, English for any other, Chinese where the locale names none); a language in the
// settings file wins over the locale, and --lang over both for its run.
TEST_F(BootFlow, TheFirstStartSpeaksTheLocalesLanguageUnlessTheSettingsOrTheCommandLineSayOtherwise) {
    struct Case {
        const char* env;
        const char* settings;  // the file's language line, or null for no file
        const char* extra;
        const char* title;
    };
    const char* const en = "Your Privacy";
    const char* const zh = "隐私说明";
    // The rows go from the weakest source to the strongest. In the last one the locale and the
    // settings file both say Chinese and --lang says English, so the title is English. C.UTF-8
    // names no language and gives Chinese, as does a run with none of the variables set.
    const Case cases[] = {
        {"LANG=en_US.UTF-8", nullptr, "", en},
        {"LANG=zh_CN.UTF-8", nullptr, "", zh},
        {"LANG=zh_CN.UTF-8 LC_ALL=en_US.UTF-8", nullptr, "", en},
        {"LANG=en_US.UTF-8 LC_ALL=zh_TW.UTF-8", nullptr, "", zh},
        {"LANG=zh_CN.UTF-8 LC_MESSAGES=en_GB.UTF-8", nullptr, "", en},
        {"LANG=C.UTF-8", nullptr, "", zh},
        {"", nullptr, "", zh},
        {"LANG=zh_CN.UTF-8", "language = en", "", en},
        {"LC_ALL=en_US.UTF-8", "language = zh", "", zh},
        {"LANG=en_US.UTF-8", nullptr, " --lang zh", zh},
        {"LANG=zh_CN.UTF-8", "language = zh", " --lang en", en},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.env) + (c.settings ? std::string(", ") + c.settings : "") + c.extra);
        // The first start has to be repeated for each row, with no save or settings from the row
        // before.
        fs::remove_all(data);
        if (c.settings) {
            fs::create_directories(data);
            std::ofstream(data / "settings.ini") << c.settings << "\n";
        }
        // The three variables are removed before the row's own are set, so the locale of the
        // machine running the test cannot decide a row. env takes the assignments first and then
        // the command, hence the space at the end.
        GameRun r = play("frames 2\ntext PrivacyTexts.title\nquit\n", c.extra,
                         std::string("env -u LC_ALL -u LC_MESSAGES -u LANG ") + c.env + " ");
        EXPECT_EQ(r.code, 0) << r.all();
        EXPECT_TRUE(r.has("text PrivacyTexts.title = \"" + std::string(c.title) + "\"")) << r.all();
        // The locale is asked again at every start until the player picks a language.
        if (!c.settings) {
            EXPECT_FALSE(fs::exists(data / "settings.ini"));
        }
    }
}

// A player's own run (no --data-dir): the save in the XDG data home, the settings in the XDG config
// home; settings an earlier version left beside the save are moved there once and still apply.
TEST_F(BootFlow, APlayersSettingsLiveInTheConfigHomeAndOldOnesAreMovedThere) {
    // A home folder inside the test's own directory, so the run cannot touch the files of whoever
    // runs the test.
    const fs::path home = dir / "home";
    const fs::path oldFile = home / ".local/share/rollingbits/settings.ini";
    const fs::path newFile = home / ".config/rollingbits/settings.ini";
    // Only the old location is prepared; the .config folder does not exist yet and has to be made
    // by the game.
    fs::create_directories(oldFile.parent_path());
    std::ofstream(oldFile) << "sound_volume = 30\nlanguage = en\n";
    const fs::path script = dir / "menu.txt";
    std::ofstream(script) << "frames 2\ntext PrivacyTexts.title\nquit\n";
    // With both XDG variables unset, the standard falls back to .local/share and .config under
    // HOME, which are the paths spelled out above.
    const std::string run =
        "env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME=" + rbtest::shellQuote(home.string()) + " " +
        RB_GAME_BINARY;
    GameRun r = rbtest::runGame(run, "--headless --script " + rbtest::shellQuote(script.string()));
    EXPECT_EQ(r.code, 0) << r.all();
    EXPECT_TRUE(r.has("Moved the settings from " + oldFile.string() + " to " + newFile.string() + "."))
        << r.all();
    EXPECT_TRUE(r.has("text PrivacyTexts.title = \"Your Privacy\"")) << r.all();
    // Sound and language come from the old file. It has no line for music, so 100 is the default.
    EXPECT_TRUE(r.has("Settings: music 100, sound 30, language en.")) << r.all();
    EXPECT_FALSE(fs::exists(oldFile));
    EXPECT_TRUE(fs::exists(newFile));
    EXPECT_TRUE(fs::exists(home / ".local/share/rollingbits/game.data"));

    GameRun again = rbtest::runGame(run, "--headless --script " + rbtest::shellQuote(script.string()));
    EXPECT_FALSE(again.mentions("Moved the settings")) << again.all();
    // The old file is gone by now, so the same values can only have come from the new place.
    EXPECT_TRUE(again.has("Settings: music 100, sound 30, language en.")) << again.all();
}

// Two copies of the game on one data folder: the second says so and does not start, and the save
// keeps what the first one reached.
TEST_F(BootFlow, ASecondCopyOnTheSameFolderSaysSoAndTheFirstOnesProgressStays) {
    const fs::path script = dir / "first.txt", out = dir / "first.log";
    // The script's last command waits for a log line that does not come, which keeps this copy
    // running and holding the folder while the second one is tried.
    std::ofstream(script) << "frames 2\npress Manager.privacySure\nwait 0.5\npress MainUI.mainBtn[1]\n"
                             "press MainUI.sclectBtn[5]\nwait 0.5\nuntil-log \"never said\" 86400\n";
    // exec makes the shell become the game, so the pid from fork is the game's own. The kill below
    // and the process number expected in the second copy's message both depend on that.
    const std::string first = "exec " + std::string(RB_GAME_BINARY) +
                              " --headless --fixed-dt 0.001 --data-dir '" + data.string() + "' --script '" +
                              script.string() + "' > '" + out.string() + "' 2>&1";
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child does nothing but exec. If that fails it leaves through _exit, which skips the exit
    // handlers and stream buffers inherited from the test process.
    if (pid == 0) {
        ::execl("/bin/sh", "sh", "-c", first.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Until the first one has started level 5 and saved it (its log is not flushed that soon), or a
    // minute. At the smallest time step its wait lasts far longer than this test.
    bool playing = false;
    // 600 tries with 100 ms between them make up the minute.
    for (int i = 0; i < 600 && !playing; ++i) {
        // Early tries may find no file or one that does not hold the level yet. Such a read is no
        // failure, so this does not use save(), which would report one.
        std::ifstream in(data / "game.data", std::ios::binary);
        const std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), {});
        const auto r = rb::nrbf::readDictionary(b);
        const auto* max = rb::nrbf::find(r.dictionary, "maxSave");
        // Value is a variant, so the comparison needs the stored type to match as well as the
        // number 5.
        playing = max && *max == rb::nrbf::Value{5};
        if (!playing) ::usleep(100 * 1000);
    }
    // Taken before the second copy starts, so that whatever that copy might write shows up as a
    // difference in the bytes.
    std::ifstream savedBefore(data / "game.data", std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(savedBefore)), {});

    // Were this copy to start, its script would play level 2 and the save would change.
    GameRun second =
        play("frames 2\nwait 0.5\npress MainUI.mainBtn[1]\npress MainUI.sclectBtn[2]\nwait 0.5\nquit\n");
    ::kill(pid, SIGKILL);
    // The first copy is killed and reaped before any ASSERT below can leave the test; otherwise a
    // failure would leave it running. SIGKILL cannot be handled, so it also gets no chance to save
    // once more on its way out.
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(playing) << "the first copy never reached level 5";
    EXPECT_EQ(second.code, 1) << second.all();
    EXPECT_TRUE(second.mentions("Another copy of the game (process " + std::to_string(pid) +
                                ") is using the data folder " + data.string()))
        << second.all();
    // The second copy has to give up before it begins to load the save, not merely before it
    // writes one.
    EXPECT_FALSE(second.mentions("StartUp SaveLoad.")) << second.all();
    std::ifstream savedAfter(data / "game.data", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(savedAfter)), {}), before);
    EXPECT_EQ(saved<std::int32_t>("maxSave"), 5);
    EXPECT_TRUE(saved<bool>("privacyPolicy"));
}

// The environment that selects a locale: as installed, or made with localedef in a folder of the test's
// own (Debian's locales package has the sources). Empty with the reason in *why when it cannot be had.
std::string localeEnv(const std::string& name, const std::string& source, const std::string& charset,
                      const fs::path& scratch, std::string* why) {
    std::string out;
    // The trailing space lets the result stand directly in front of a command, which is also what
    // play() expects of its env.
    const std::string env = "LC_ALL=" + rbtest::shellQuote(name) + " ";
    // The charset is compared as well as the exit status, because a program given an unknown
    // locale may just fall back to the plain C one and carry on.
    if (rbtest::runShell(env + "locale charmap", out) == 0 && out == charset + "\n") return env;
    const fs::path dir = scratch / "locales";
    fs::create_directories(dir);
    // localedef can return a non-zero status for mere warnings and still write the locale, so it
    // counts as failed only if the LC_CTYPE file is missing too.
    if (rbtest::runShell(
            "localedef -i " + source + " -f " + charset + " " + rbtest::shellQuote((dir / name).string()),
            out) != 0 &&
        !fs::exists(dir / name / "LC_CTYPE")) {
        *why = "the " + name +
               " locale is not installed and localedef cannot make it (Debian package locales): " + out;
        return {};
    }
    // LOCPATH tells the C library where to look for compiled locales. The folder made above
    // carries the locale's name, so LC_ALL finds it there.
    const std::string made = "LOCPATH=" + rbtest::shellQuote(dir.string()) + " " + env;
    // Asked once more with the new folder in place, so a locale that was written but cannot be
    // loaded is reported here and not as a failure of the game.
    if (rbtest::runShell(made + "locale charmap", out) != 0 || out != charset + "\n") {
        *why = "the " + name + " locale made by localedef does not load: " + out;
        return {};
    }
    return made;
}

// .NET reads a save only in UTF-8, whatever the player's locale encodes text in, and the creation stamp
// keeps its century under every locale.
TEST_F(BootFlow, UnderAnyLocaleTheSaveIsUtf8WithAFourDigitYear) {
    struct Case {
        const char* name;
        const char* source;
        const char* charset;
        const char* mark;  // a text of the locale's date form
    };
    // The C locale's short date has the form month/day/year with two digits for the year, which
    // makes it the case for the century. The Japanese one has its text in another encoding, which
    // makes it the case for UTF-8.
    const Case cases[] = {{"C.UTF-8", "C", "UTF-8", "/"}, {"ja_JP.EUC-JP", "ja_JP", "EUC-JP", "年"}};
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // tm_year counts from 1900, so 124 becomes "2024".
    const std::string year = std::to_string(tm.tm_year + 1900);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        const std::string env = localeEnv(c.name, c.source, c.charset, dir, &why);
        if (env.empty()) {
            // Reported by hand and passed over with continue, since GTEST_SKIP would return from
            // the test and drop the remaining locales.
            std::cout << "[  SKIPPED ] " << c.name << ": " << why << "\n";
            continue;
        }
        fs::remove_all(data);
        GameRun r = play("frames 2\npress Manager.privacySure\nwait 0.5\nquit\n", "", env);
        EXPECT_EQ(r.code, 0) << r.all();
        EXPECT_FALSE(r.mentions("Save failed")) << r.all();
        std::ifstream in(data / "game.data", std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        auto read = rb::nrbf::readDictionary(bytes);
        ASSERT_TRUE(read.ok()) << read.error;
        // get_if returns null for a null pointer and for another type, so the ASSERT below covers
        // a missing stamp as well as one that is not a string.
        const auto* stamp = std::get_if<std::string>(rb::nrbf::find(read.dictionary, "userStamp"));
        ASSERT_TRUE(stamp);
        EXPECT_TRUE(rb::nrbf::validUtf8(*stamp)) << *stamp;
        EXPECT_NE(stamp->find(year), std::string::npos) << *stamp;
        // The mark is UTF-8 in this source, so it is found only if the stamp was converted from
        // the locale's encoding.
        EXPECT_NE(stamp->find(c.mark), std::string::npos) << *stamp;
        // And the player who accepted is not asked again under that locale.
        EXPECT_TRUE(play("frames 2\nquit\n", "", env).has("保存值同意过隐私政䇿"));
    }
}

// No script is given, and the run still has to go through the dialog, the menu and a level, and
// then end by itself with 0.
TEST_F(BootFlow, TheDemoShowsTheBootFlow) {
    const fs::path out = dir / "demo.log";
    std::string cmd = std::string(RB_GAME_BINARY) + " --headless --data-dir '" + data.string() + "' --log '" +
                      out.string() + "' > /dev/null 2>&1";
    int status = std::system(cmd.c_str());
    // The exit status has a meaning only if the process ended normally and not by a signal, so
    // this is checked first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(out);
    std::string log((std::istreambuf_iterator<char>(in)), {});
    // Each text only has to appear somewhere in the log; their order is not checked here.
    for (const char* line : {kAsk, kAccepted, "To main.", "Play scene AND", "count SceneSytem = 1"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

// Against files the .NET runtime itself wrote (Mono's BinaryFormatter, tools/mono).
class BootFlowMono : public monotest::MonoSuite<BootFlow> {
protected:
    // args reaches the shell as it is, so callers quote their paths. A tool that fails is reported
    // with its output, and the output is returned all the same.
    std::string run(const char* tool, const std::string& args) {
        std::string out;
        EXPECT_EQ(rbtest::runShell("mono " + rbtest::shellQuote(mono_.exe(tool)) + " " + args, out), 0)
            << out;
        return out;
    }
};

// A save whose consent has the wrong type is not a damaged save: that one answer is asked for
// again while the id, stamp and levels beside it survive.
TEST_F(BootFlowMono, AConsentOfAnotherKindIsAskedAgainAndTheProgressKept) {
    for (const char* consent :
         {"s\tprivacyPolicy\ttrue\n", "i\tprivacyPolicy\t1\n", "d\tprivacyPolicy\t1\n"}) {
        SCOPED_TRACE(consent);
        fs::remove_all(data);
        fs::create_directories(data);
        // Each line of the plan is a kind, a key and a value separated by tabs. The consent comes
        // first and in none of the three rounds is it a Boolean.
        std::ofstream(dir / "plan.txt", std::ios::binary)
            << std::string(consent) +
                   "s\tidClient\tabc\ns\tuserStamp\t2024/5/17 下午 "
                   "3:04:05\ni\tcurrentPlay\t4\ni\tmaxSave\t6\n";
        run("nrbf_write", rbtest::shellQuote((dir / "plan.txt").string()) + " " +
                              rbtest::shellQuote((data / "game.data").string()));

        GameRun r = play("frames 2\npress Manager.privacySure\nwait 0.5\nquit\n");
        EXPECT_EQ(r.code, 0) << r.all();
        EXPECT_TRUE(r.has(kAsk)) << r.all();
        EXPECT_TRUE(r.mentions("key \"privacyPolicy\"")) << r.all();
        EXPECT_FALSE(r.mentions("game.data.bad")) << r.all();
        EXPECT_FALSE(fs::exists(data / "game.data.bad"));
        // The whole listing is compared, including the order of the entries. The plan had five;
        // the sixth is buildSet, added by the game. The consent is now a Boolean, and levels 4 and
        // 6 are as they were planted.
        EXPECT_EQ(run("nrbf_read", rbtest::shellQuote((data / "game.data").string())),
                  "comparer\tGenericEqualityComparer`1\ncount\t6\n"
                  "entry\tbuildSet\tSystem.String\tStandard\n"
                  "entry\tidClient\tSystem.String\tabc\n"
                  "entry\tuserStamp\tSystem.String\t2024/5/17 下午 3:04:05\n"
                  "entry\tprivacyPolicy\tSystem.Boolean\ttrue\n"
                  "entry\tcurrentPlay\tSystem.Int32\t4\n"
                  "entry\tmaxSave\tSystem.Int32\t6\n");
    }
}

TEST_F(BootFlowMono, ASaveWrittenUnderANonUtf8LocaleIsOneDotNetReads) {
    std::string why;
    const std::string env = localeEnv("ja_JP.EUC-JP", "ja_JP", "EUC-JP", dir, &why);
    // The test has just this one locale, so without it the whole test is skipped.
    if (env.empty()) GTEST_SKIP() << why;
    GameRun r = play("frames 2\nquit\n", "", env);
    EXPECT_EQ(r.code, 0) << r.all();
    const std::string out = run("nrbf_read", rbtest::shellQuote((data / "game.data").string()));
    // Two readers have to agree: the stamp as the project's own reader returns it must appear in
    // the listing made under Mono. The tab before it and the line end after it make this a match
    // of the full value.
    EXPECT_NE(out.find("entry\tuserStamp\tSystem.String\t" + saved<std::string>("userStamp") + "\n"),
              std::string::npos)
        << out;
}

// The settings chosen in one run are those of the next start; --lang holds for its run only; a damaged
// settings file costs one warning a line and nothing else.
TEST_F(BootFlow, SettingsChosenInOneRunApplyAtTheNextStart) {
    // One press on soundDown takes the volume from 100 to 90, and languageBtn[1] selects English,
    // which the next run shows by "Off" as the mute text.
    GameRun first = play(
        "frames 2\npress Manager.privacySure\nwait 0.5\npress SettingsPanel.openBtn\n"
        "press SettingsPanel.soundDown\npress SettingsPanel.languageBtn[1]\nquit\n");
    ASSERT_EQ(first.code, 0) << first.all();
    // The consent was kept: later runs go straight to the menu.
    const std::string again =
        "frames 2\nwait 0.5\npress SettingsPanel.openBtn\n"
        "text SettingsPanel.soundValue\ntext SettingsPanel.muteValue\nquit\n";
    GameRun next = play(again);
    EXPECT_TRUE(next.has("text SettingsPanel.soundValue = \"90\"")) << next.all();
    EXPECT_TRUE(next.has("text SettingsPanel.muteValue = \"Off\"")) << next.all();
    GameRun chinese = play(again, " --lang zh");
    EXPECT_TRUE(chinese.has("text SettingsPanel.muteValue = \"关\"")) << chinese.all();

    // This replaces the settings file with one value that is no number, one good line and one
    // unknown key. The volume falls back to 100, the language line still applies, and the two bad
    // lines give the two warnings counted below.
    std::ofstream(data / "settings.ini", std::ios::binary)
        << "sound_volume = much\nlanguage = en\ncolour = blue\n";
    GameRun damaged = play(again);
    EXPECT_EQ(damaged.code, 0) << damaged.all();
    EXPECT_TRUE(damaged.has("text SettingsPanel.soundValue = \"100\"")) << damaged.all();
    EXPECT_TRUE(damaged.has("text SettingsPanel.muteValue = \"Off\"")) << damaged.all();
    int warnings = 0;
    // The comparison yields 0 or 1, so a log line adds at most one to the count.
    for (const auto& l : damaged.lines) warnings += l.find("settings.ini line") != std::string::npos;
    EXPECT_EQ(warnings, 2) << damaged.all();
}

}  // namespace
