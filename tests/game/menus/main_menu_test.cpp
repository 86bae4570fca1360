// [Menus][MainUI] The main menu through its real buttons: layout for a finger, labels, panels, sounds and
// the ways into a level or out of the game.
#include <gtest/gtest.h>

#include "boot_fixture.h"
#include "eng/ui/ui.h"
#include "menus/MainUI.h"
#include "present/TextManager.h"
#include "progress/Mission.h"
#include "shell/Manager.h"
#include "shell/MatManager.h"

namespace {

using boottest::valueIn;

// Boots the game, presses the menu's buttons as a player would and checks the scene, the log and
// the save that result. In mainBtn, 0 starts, 1 toggles the level list, 2 asks about leaving, 3
// cancels and 4 confirms; sclectBtn[n] starts level n.
class MainMenuTest : public boottest::GameTest {
protected:
    // Looked up afresh on each call, because every return to the menu loads the scene again and a
    // reference kept from before would point at the old one. Inactive objects are included in the
    // search.
    rb::MainUI& menu() { return *engine.findAll<rb::MainUI>(true).at(0); }
    static std::string label(const eng::Ref<eng::Button>& b) {
        // Searches inactive objects too, so the label of a button in a closed panel can be read.
        return b->gameObject().getComponentInChildren<eng::Text>(true)->text;
    }
};

TEST_F(MainMenuTest, EveryButtonIsLabelledReachableAndBigEnoughForAFinger) {
    bootToMenu();
    rb::MainUI& m = menu();
    ASSERT_EQ(m.mainBtn.size(), 5u);
    ASSERT_EQ(m.sclectBtn.size(), 10u);
    // The panels are found through their buttons: cancel lies directly in the exit panel, the
    // first level button directly in the list.
    EXPECT_EQ(m.ExitPanel.get(), m.mainBtn[3]->gameObject().parent());
    EXPECT_EQ(m.selectPanel.get(), m.sclectBtn[0]->gameObject().parent());
    EXPECT_FALSE(m.ExitPanel->activeSelf());
    EXPECT_FALSE(m.selectPanel->activeSelf());
    EXPECT_EQ(label(m.mainBtn[0]), "开始游戏");

    // Both panels open at once must not hide each other or the main buttons.
    m.ExitPanel->setActive(true);
    m.selectPanel->setActive(true);
    std::vector<eng::Ref<eng::Button>> all = m.mainBtn;
    all.insert(all.end(), m.sclectBtn.begin(), m.sclectBtn.end());
    for (auto& b : all) {
        SCOPED_TRACE(b->gameObject().name());
        // An empty reason means that a press at this place would reach the button, so nothing
        // overlaps it, the other panel included.
        EXPECT_EQ(eng::UISystem::whyNotPressable(*b), "");
        // The size is measured in canvas units, so the limits below do not depend on the window
        // the test runs in.
        eng::Rect r = b->gameObject().getComponent<eng::RectTransform>()->canvasRect();
        EXPECT_GE(r.height(), 90.0f);
        EXPECT_GE(r.width(), 300.0f);
        EXPECT_FALSE(label(b).empty());
        EXPECT_TRUE(b->interactable);
    }
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(label(m.sclectBtn[std::size_t(n)]), rb::MatManager::Tex->GetMainSelectMenu(n));
}

TEST_F(MainMenuTest, TheLevelListTogglesAndEveryMainButtonTurnsThePage) {
    bootToMenu();
    rb::MainUI& m = menu();
    log.clear();
    ASSERT_TRUE(press(m.mainBtn[1]));
    EXPECT_TRUE(m.selectPanel->activeSelf());
    ASSERT_TRUE(press(m.mainBtn[1]));
    EXPECT_FALSE(m.selectPanel->activeSelf());
    // Sound 1 belongs to the main buttons, once for opening and once for closing; the level
    // buttons play sound 0.
    EXPECT_EQ(log.count("<color=#44AA44>UI sound </color>1"), 2);
    EXPECT_EQ(log.count("Select menu."), 2);

    ASSERT_TRUE(press(m.mainBtn[2]));
    EXPECT_TRUE(m.ExitPanel->activeSelf());
    ASSERT_TRUE(press(m.mainBtn[1]));  // the list opens beside it; the exit panel stays
    EXPECT_TRUE(m.ExitPanel->activeSelf() && m.selectPanel->activeSelf());
    // Cancelling closes the question without asking the engine to quit.
    ASSERT_TRUE(press(m.mainBtn[3]));
    EXPECT_FALSE(m.ExitPanel->activeSelf());
    EXPECT_TRUE(log.contains("Exit panel."));
    EXPECT_TRUE(log.contains("Cancel exit."));
    EXPECT_FALSE(engine.quitRequested());
}

// At the large text size the question and the list share their room: opening one closes the other, and
// both open when the text grows leaves the question.
TEST_F(MainMenuTest, AtTheLargeTextSizeTheListAndTheExitQuestionShowOneAtATime) {
    bootToMenu();
    rb::MainUI& m = menu();
    ASSERT_TRUE(press(m.mainBtn[1]));
    ASSERT_TRUE(press(m.mainBtn[2]));
    ASSERT_TRUE(m.ExitPanel->activeSelf() && m.selectPanel->activeSelf());  // at the normal size
    // The text scale is set on the UI system and not on this menu, so it would carry over to later
    // tests. A destructor puts it back even when an ASSERT leaves the test early.
    struct NormalAfter {
        ~NormalAfter() { eng::UISystem::setTextScale(1); }
    } normalAfter;
    eng::UISystem::setTextScale(1.25f);
    // The menu gets a frame to notice the larger text; both panels were open until then, and the
    // question is the one kept.
    frame();
    EXPECT_TRUE(m.ExitPanel->activeSelf());
    EXPECT_FALSE(m.selectPanel->activeSelf());
    ASSERT_TRUE(press(m.mainBtn[1]));
    EXPECT_TRUE(m.selectPanel->activeSelf());
    EXPECT_FALSE(m.ExitPanel->activeSelf());
    ASSERT_TRUE(press(m.mainBtn[2]));
    EXPECT_TRUE(m.ExitPanel->activeSelf());
    EXPECT_FALSE(m.selectPanel->activeSelf());
}

TEST_F(MainMenuTest, ALevelButtonSoundsThenStartsItsLevel) {
    bootToMenu();
    rb::MainUI& m = menu();
    ASSERT_TRUE(press(m.mainBtn[1]));
    log.clear();
    ASSERT_TRUE(press(m.sclectBtn[6]));
    int sound = lineOf("<color=#44AA44>UI sound </color>0"), picked = lineOf("Play scene Binary"),
        next = lineOf("<color=#00AAFF>Next play scene </color>6");
    // Only the first index needs the test against 0; the rising order then proves that the other
    // two lines were found as well.
    EXPECT_TRUE(sound >= 0 && sound < picked && picked < next) << sound << " " << picked << " " << next;
    frames(2);
    EXPECT_EQ(sceneName(), "Binary");
    EXPECT_EQ(valueIn<std::int32_t>(readSave(), "maxSave"), 6);
}

// Two fingers on two level buttons in one frame, one after the other or overlapping: the first click
// starts its level and the menu takes nothing more.
TEST_F(MainMenuTest, TwoTapsInOneFrameStartOnlyTheFirstLevel) {
    using K = eng::PointerEvent::Kind;
    bootToMenu(0, 0);
    for (bool overlapping : {false, true}) {
        SCOPED_TRACE(overlapping ? "overlapping" : "one after the other");
        // The first round leaves 3 here. Starting from 0 again lets the second round show for
        // itself that only level 3 was reached.
        rb::Manager::Mis->maxSave = 0;
        rb::MainUI& m = menu();
        ASSERT_TRUE(press(m.mainBtn[1]));
        // Both positions are taken while the list is still open, before either tap is handled.
        eng::Vec2 first = eng::UISystem::screenCenter(*m.sclectBtn[3]);
        eng::Vec2 second = eng::UISystem::screenCenter(*m.sclectBtn[5]);
        log.clear();
        if (overlapping) {
            // Gives the order down 1, down 2, up 1, up 2, so the second finger is already on its
            // button when the first click happens. The other branch queues one complete tap after
            // the other.
            for (K k : {K::Down, K::Up}) {
                engine.queuePointer({k, first, 1, 0});
                engine.queuePointer({k, second, 2, 0});
            }
        } else {
            ASSERT_TRUE(rbtest::queueTap(engine, m.sclectBtn[3].get()));
            ASSERT_TRUE(rbtest::queueTap(engine, m.sclectBtn[5].get()));
        }
        // All queued events are handled in this one frame, so the second click arrives before the
        // scene has changed.
        frame();
        EXPECT_EQ(log.count("<color=#00AAFF>Save done.</color>"), 1);
        EXPECT_EQ(log.count("<color=#44AA44>UI sound </color>0"), 1);
        EXPECT_TRUE(log.contains("Play scene NOT"));
        EXPECT_FALSE(log.contains("Play scene XOR"));
        EXPECT_EQ(log.count("<color=#00AAFF>Next play scene </color>3"), 1);
        // Checked besides the scene name, since a second start could be asked for and then be lost
        // in the loading.
        EXPECT_FALSE(log.containsSubstring("Next play scene </color>5"));
        frames(2);
        EXPECT_EQ(sceneName(), "NOT");
        EXPECT_EQ(rb::Manager::Mis->currentPlay, 3);
        EXPECT_EQ(rb::Manager::Mis->maxSave, 3);
        EXPECT_EQ(valueIn<std::int32_t>(readSave(), "maxSave"), 3);
        // Back to the menu, so that the next round begins with a fresh one.
        rb::Manager::Mis->GoToMainUIScene();
        frames(3);
    }
}

// A level number outside the catalogue (the loader already mends one read from the file): start
// refuses one below the first as it does one beyond the last, and the menu stays usable.
TEST_F(MainMenuTest, StartRefusesALevelNumberOutsideTheCatalogue) {
    bootToMenu(0, 4);
    // The middle value is the smallest 32-bit integer, written as a difference because 2147483648
    // does not fit an int. 10 is the first number after the last level, 9.
    for (std::int32_t current : {-1, -2147483647 - 1, 10}) {
        SCOPED_TRACE(current);
        rb::Manager::Mis->currentPlay = current;
        rb::Manager::Mis->maxSave = 4;
        log.clear();
        ASSERT_TRUE(press(menu().mainBtn[0]));
        EXPECT_TRUE(log.contains("Start play."));
        EXPECT_FALSE(log.containsSubstring("Next play scene"));
        frames(3);
        EXPECT_EQ(sceneName(), "MainMenu");
        // The refused number is left as it was; start does not replace it with a level that
        // exists.
        EXPECT_EQ(rb::Manager::Mis->currentPlay, current);
        // Going beyond the end still raises the highest level, but only to the last one, 9. The
        // negative numbers leave it at 4.
        EXPECT_EQ(rb::Manager::Mis->maxSave, current == 10 ? 9 : 4);
        // The menu still works.
        ASSERT_TRUE(press(menu().mainBtn[1]));
        // Picking a level from the list gives a valid number again, so the refusal has no lasting
        // effect.
        ASSERT_TRUE(press(menu().sclectBtn[2]));
        frames(2);
        EXPECT_EQ(sceneName(), "OR");
        rb::Manager::Mis->GoToMainUIScene();
        frames(3);
    }
}

TEST_F(MainMenuTest, StartPlaysTheFirstLessonForANewPlayer) {
    boot();
    // A new player passes the privacy question first; agreeing to it leads on to the menu.
    ASSERT_TRUE(press(engine.findAll<rb::Manager>().at(0)->privacySure));
    frames(2);
    ASSERT_TRUE(press(menu().mainBtn[0]));
    EXPECT_TRUE(log.contains("Start play."));
    frames(2);
    EXPECT_EQ(sceneName(), "Lesson");
}

TEST_F(MainMenuTest, StartContinuesWithTheLevelReadFromTheSave) {
    // The current level is 4 and the highest reached is 7. Start goes to 4, NAND, and must not
    // lower the 7.
    bootToMenu(4, 7);
    ASSERT_TRUE(press(menu().mainBtn[0]));
    frames(2);
    EXPECT_EQ(sceneName(), "NAND");
    EXPECT_EQ(rb::Manager::Mis->maxSave, 7);
}

TEST_F(MainMenuTest, ConfirmingTheExitQuits) {
    bootToMenu();
    ASSERT_TRUE(press(menu().mainBtn[2]));
    ASSERT_TRUE(press(menu().mainBtn[4]));
    EXPECT_TRUE(log.contains("Game out."));
    // The test sees the request and its exit code; the engine itself keeps running.
    EXPECT_TRUE(engine.quitRequested());
    EXPECT_EQ(engine.exitCode(), 0);
}

TEST_F(MainMenuTest, OpenedWithoutTheBootSceneItShowsButCannotStartAnything) {
    // Opens the menu scene directly, so nothing from the boot scene exists. The labels are there
    // all the same, but start finds no Mission and stays in the menu.
    engine.openScene(rb::kMainMenuScene);
    frame();
    rb::MainUI& m = menu();
    EXPECT_EQ(label(m.sclectBtn[1]), "与门 AND");
    ASSERT_TRUE(press(m.mainBtn[0]));
    EXPECT_TRUE(log.containsSubstring("no Mission"));
    frames(2);
    EXPECT_EQ(sceneName(), "MainMenu");
}

}  // namespace
