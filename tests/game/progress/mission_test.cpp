// [Shell][Mission] Moving between scenes: the progress rules, the level-leaving event, the sounds of a
// scene change, the other ways of loading, and a level start whose save cannot be written.
#include "progress/Mission.h"

#include <gtest/gtest.h>

#include "boot_fixture.h"
#include "eng/audio/audio_source.h"
#include "present/AudioManager.h"
#include "shell/Manager.h"

namespace {

using boottest::valueIn;

class MissionTest : public boottest::GameTest {
protected:
    rb::Mission& mis() { return *rb::Manager::Mis; }
    rb::AudioManager& audio() { return *rb::Manager::Audio; }
};

TEST_F(MissionTest, StartingALevelSavesTheLevelBeingStartedThenLoadsIt) {
    bootToMenu();
    struct Case {
        std::int32_t current, max;
        int target;
        std::int32_t fileCurrent, fileMax;
        bool accepted;
        const char* scene;
    };
    const Case cases[] = {
        {0, 0, 3, 3, 3, true, "NOT"},      // fresh player: progress rises to the level started
        {5, 7, 1, 1, 7, true, "AND"},      // a lower level keeps the highest reached
        {5, 5, 3, 3, 5, true, "NOT"},      // the file holds 3, where the menu's start goes next
        {9, 9, 10, 9, 9, false, nullptr},  // beyond the last level: saved, refused, nothing loads
        {9, 8, 10, 9, 9, false, nullptr},  // ... and the highest level never passes 9
        {4, 6, -1, 4, 6, false, nullptr},  // below the first level: refused the same way
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.current << "/" << c.max << " to " << c.target);
        // Each case from the values in memory alone: a higher level in the file would be kept.
        std::filesystem::remove(saveFile());
        mis().currentPlay = c.current;
        mis().maxSave = c.max;
        std::string before = sceneName();
        log.clear();
        EXPECT_EQ(mis().GoToPlayScene(c.target), c.accepted);
        EXPECT_TRUE(log.contains("<color=#00AAFF>Save done.</color>"));
        auto d = readSave();
        EXPECT_EQ(valueIn<std::int32_t>(d, "currentPlay", -1), c.fileCurrent);
        EXPECT_EQ(valueIn<std::int32_t>(d, "maxSave", -1), c.fileMax);
        EXPECT_TRUE(valueIn<bool>(d, "privacyPolicy"));
        frames(2);
        EXPECT_EQ(sceneName(), c.scene ? c.scene : before);
        EXPECT_EQ(mis().currentPlay, c.accepted ? c.target : c.current);
    }
}

TEST_F(MissionTest, TheLevelLeavingEventComesBeforeTheLoadWhileTheOldSceneStillStands) {
    bootToMenu();
    std::vector<std::string> seen;
    mis().ClearEvents.subscribe(this, "probe", [&] { seen.push_back(sceneName()); });
    mis().GoToPlayScene(2);
    frames(2);
    mis().GoToMainUIScene();
    frames(3);
    mis().OnClickClearEvent();
    EXPECT_EQ(seen, (std::vector<std::string>{"MainMenu", "OR", "MainMenu"}));
    mis().ClearEvents.unsubscribe(this, "probe");
}

// Requests that do not come from a press (a timer, a panel) follow the same rule as taps: until the
// first change has happened, a second one changes nothing, not even the save or the progress.
TEST_F(MissionTest, TheFirstSceneChangeAskedForWins) {
    enum Ask { Level3, Level5, Menu, Late, Null };
    struct Case {
        Ask first, second;
        const char* scene;
    };
    const Case cases[] = {{Level3, Level5, "NOT"},  {Level3, Menu, "NOT"},    {Menu, Level5, "MainMenu"},
                          {Menu, Menu, "MainMenu"}, {Menu, Late, "MainMenu"}, {Level5, Null, "XOR"},
                          {Null, Level3, "Lesson"}};
    bootToMenu();
    int leavings = 0;
    mis().ClearEvents.subscribe(this, "probe", [&] { ++leavings; });
    auto ask = [&](Ask a) {
        switch (a) {
            case Level3:
                mis().GoToPlayScene(3);
                break;
            case Level5:
                mis().GoToPlayScene(5);
                break;
            case Menu:
                mis().GoToMainUIScene();
                break;
            case Late:
                mis().LateGo();
                break;
            case Null:
                mis().startRoutine(mis().LoadYourAsyncScene(0));
                break;
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "requests " << c.first << " then " << c.second);
        mis().currentPlay = 0;
        mis().maxSave = 0;
        log.clear();
        leavings = 0;
        ask(c.first);
        ask(c.second);
        if (c.second == Level5) {
            EXPECT_FALSE(mis().GoToPlayScene(5));
        }
        frames(6);
        EXPECT_EQ(sceneName(), c.scene);
        EXPECT_EQ(leavings, c.first == Level3 || c.first == Level5 || c.first == Menu ? 1 : 0);
        EXPECT_EQ(log.count("<color=#00AAFF>Save done.</color>"),
                  c.first == Level3 || c.first == Level5 ? 1 : 0);
        EXPECT_EQ(log.count("To main."), c.first == Menu ? 1 : 0);
        EXPECT_EQ(mis().maxSave, c.first == Level3 ? 3 : c.first == Level5 ? 5 : 0);
        mis().GoToMainUIScene();
        frames(3);
    }
    mis().ClearEvents.unsubscribe(this, "probe");
}

TEST_F(MissionTest, OnlyTheBinaryLessonAndTheHalfAdderPlayTheLoadSound) {
    bootToMenu(0, 9);
    for (int level : {5, 6, 7, 8, 9}) {
        log.clear();
        mis().GoToPlayScene(level);
        EXPECT_EQ(log.count("<color=#44AA44>UI sound </color>4"), level == 6 || level == 8 ? 1 : 0) << level;
        frames(2);
    }
}

TEST_F(MissionTest, ALevelFadesTheMusicOutAndTheMenuBringsItBackStoppingTheMachineSounds) {
    bootToMenu();
    frames(12);
    eng::AudioSource& music = *audio().musicSource;
    EXPECT_FLOAT_EQ(music.volume(), 1.0f);

    mis().GoToPlayScene(1);
    frames(12);
    EXPECT_FLOAT_EQ(music.volume(), 0.0f);
    EXPECT_FALSE(music.isPlaying());

    audio().RunNoisePlay();
    audio().WriterSourcePlay();
    ASSERT_TRUE(audio().backRunNoise->isPlaying() && audio().typeWriterSource->isPlaying());
    log.clear();
    mis().GoToMainUIScene();
    EXPECT_FALSE(audio().backRunNoise->isPlaying());
    EXPECT_FALSE(audio().typeWriterSource->isPlaying());
    EXPECT_LT(music.volume(), 0.5f);
    frames(12);
    EXPECT_FLOAT_EQ(music.volume(), 1.0f);
    // Nothing is saved on the way to the menu.
    EXPECT_FALSE(log.contains("<color=#00AAFF>Save done.</color>"));
}

TEST_F(MissionTest, TheOtherWaysOfLoadingGoThroughTheBackground) {
    bootToMenu();
    mis().LateGo();
    frame();
    EXPECT_EQ(sceneName(), "MainMenu");  // ready one frame later
    frame();
    EXPECT_EQ(sceneName(), "OR");

    // Through the empty scene named "Null", then on to level 0.
    std::vector<std::string> seen;
    log.clear();
    mis().startRoutine(mis().LoadYourAsyncScene(0));
    for (int i = 0; i < 8; ++i) {
        frame();
        if (seen.empty() || seen.back() != sceneName()) seen.push_back(sceneName());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"OR", "Null", "Lesson"}));
    EXPECT_EQ(log.count(eng::LogLevel::Error, ""), 1);
}

TEST_F(MissionTest, ExitGameQuitsTheApplication) {
    bootToMenu();
    mis().ExitGame();
    EXPECT_TRUE(log.contains("Game out."));
    EXPECT_TRUE(engine.quitRequested());
    EXPECT_EQ(engine.exitCode(), 0);
}

// A save that cannot be written does not keep the player out of the level.
class SaveInGameTest : public boottest::GameTest {};

TEST_F(SaveInGameTest, ALevelStillStartsWhenItsSaveCannotBeWritten) {
    bootToMenu(0, 1);
    // The data folder turns into a file under the running game.
    std::filesystem::remove_all(dir);
    boottest::spill(dir, boottest::Bytes{'x'});
    EXPECT_TRUE(rb::Manager::Mis->GoToPlayScene(2));
    frames(2);
    EXPECT_EQ(sceneName(), "OR");
    EXPECT_TRUE(log.containsSubstring("Save failed"));
}

}  // namespace
