// [Dev][Overlay] The developer overlays over the real scenes: F3 and (where enabled) three-finger taps
// open and close them without the game seeing those inputs; presses on them stay theirs and presses elsewhere
// reach the game; closed they leave nothing behind; the badge, the log window and the test panels.
#include <gtest/gtest.h>

#include "boot_fixture.h"
#include "dev/DevOverlay.h"
#include "eng/game_object.h"
#include "levels/SoloLogicUI.h"
#include "levels/SoloScore.h"
#include "levels/SoloScoreBit.h"
#include "menus/MainUI.h"
#include "shell/MatManager.h"
#include "shell/Setting.h"
#include "sim/ControlGame.h"

namespace {

using eng::PointerEvent;
using eng::Vec2;

class DevOverlayTest : public boottest::GameTest {
protected:
    rb::DevOverlay* dev = nullptr;

    void SetUp() override {
        boottest::GameTest::SetUp();
        engine.setScreenSize({1280, 720});
        auto& go = engine.createObject("DevOverlay");
        dev = &go.addComponent<rb::DevOverlay>();
        engine.dontDestroyOnLoad(go);
    }
    void openLevel(int n) {
        engine.openScene(rb::levelScene(n));
        frames(3);
    }
    void tapAt(Vec2 at, int id = 0) {
        engine.queuePointer({PointerEvent::Kind::Down, at, id, 0});
        engine.queuePointer({PointerEvent::Kind::Up, at, id, 0});
        frame();
    }
    void pressF3() {
        EXPECT_FALSE(engine.queueKey(eng::Key::F3, true));
        EXPECT_FALSE(engine.queueKey(eng::Key::F3, false));
        frame();
        EXPECT_FALSE(engine.keyDown(eng::Key::F3)) << "the game saw F3";
    }
    eng::Button* overlayButton(const std::string& path) {
        eng::GameObject* go = dev->root() ? dev->root()->find(path) : nullptr;
        return go ? go->getComponent<eng::Button>() : nullptr;
    }
    rb::SoloLogicUI& panel() { return *engine.findAll<rb::SoloLogicUI>().at(0); }
};

TEST_F(DevOverlayTest, F3TogglesTheOverlaysAndPressesAwayFromThemStillReachTheGame) {
    openLevel(1);
    ASSERT_FALSE(dev->isOpen());
    pressF3();
    ASSERT_TRUE(dev->isOpen());
    EXPECT_TRUE(log.contains("Developer overlays on."));
    for (const char* part : {"FrameTime", "LogWindow", "ErrorConsole", "TestPanels"})
        EXPECT_TRUE(dev->root()->find(part)) << part;

    // The input buttons lie where no overlay part is: the game gets the press.
    EXPECT_TRUE(press(panel().A_Btu));
    EXPECT_TRUE(panel().a);
    EXPECT_TRUE(press(panel().B_Btu));
    EXPECT_TRUE(panel().b);

    pressF3();
    EXPECT_FALSE(dev->isOpen());
    EXPECT_TRUE(log.contains("Developer overlays off."));
    frame();
    // Closed, nothing of them is left: no objects, and every pointer event passes untouched.
    EXPECT_EQ(dev->gameObject().childCount(), 0u);
    EXPECT_TRUE(engine.queuePointer({PointerEvent::Kind::Wheel, {640, 360}, 0, 1}));
}

TEST_F(DevOverlayTest, APressOnAnOverlayStaysThereAndTheSameTapReachesTheGameOnceTheyAreClosed) {
    bootToMenu();
    ASSERT_EQ(sceneName(), "MainMenu");
    rb::MainUI& menu = *engine.findAll<rb::MainUI>().at(0);
    eng::Button* list = menu.mainBtn[1].get();
    const Vec2 at = eng::UISystem::screenCenter(*list);
    eng::GameObject* levels = engine.activeScene().find("Canvas/MainUI/SelectPanel");
    ASSERT_TRUE(levels);

    dev->setOpen(true);
    frame();
    // The test panel lies over the menu's level-list button.
    EXPECT_EQ(eng::UISystem::whyNotPressable(*list).rfind("covered by ", 0), 0u);
    tapAt(at);
    EXPECT_FALSE(levels->activeSelf()) << "a press on the overlay reached the menu";

    dev->setOpen(false);
    frame();
    tapAt(at);
    EXPECT_TRUE(levels->activeSelf());
}

TEST_F(DevOverlayTest, AThreeFingerTapTogglesOnlyWhereEnabledAndItsTouchesThenPressNothing) {
    openLevel(1);
    const Vec2 a = eng::UISystem::screenCenter(*panel().A_Btu);
    auto threeFingerTap = [&](Vec2 at) {
        // Two fingers land; the third lands a frame later and makes it a gesture.
        engine.queuePointer({PointerEvent::Kind::Down, at, 1, 0});
        engine.queuePointer({PointerEvent::Kind::Down, at + Vec2(30, 0), 2, 0});
        frame();
        bool third = engine.queuePointer({PointerEvent::Kind::Down, at + Vec2(60, 0), 3, 0});
        frame();
        for (int id : {1, 2, 3}) engine.queuePointer({PointerEvent::Kind::Up, at, id, 0});
        frame();
        return third;
    };
    // A palm on a phone where nobody asked for the overlays: three fingers are three touches.
    ASSERT_FALSE(dev->threeFingerTap());
    EXPECT_TRUE(threeFingerTap({640, 700})) << "the third finger was taken";
    EXPECT_FALSE(dev->isOpen());
    EXPECT_FALSE(log.contains("Developer overlays on."));

    dev->setThreeFingerTap(true);
    EXPECT_FALSE(threeFingerTap(a));
    EXPECT_TRUE(dev->isOpen());
    EXPECT_FALSE(panel().a) << "a finger of the gesture pressed A";
    EXPECT_FALSE(threeFingerTap(a));
    EXPECT_FALSE(dev->isOpen());
    EXPECT_FALSE(panel().a);
    // One finger is still a plain tap for the game.
    tapAt(a, 1);
    EXPECT_TRUE(panel().a);
}

TEST_F(DevOverlayTest, TheLogWindowShowsTheLinesWithTheirTagsAndScrollsUnderTheWheel) {
    openLevel(1);
    dev->setOpen(true);
    for (int i = 0; i < 40; ++i) eng::Log::info("<color=#44AA44>line </color>" + std::to_string(i));
    frame();
    eng::GameObject* last =
        dev->root()->find("LogWindow/Line" + std::to_string(rb::DevOverlay::kLogRows - 1));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->getComponent<eng::Text>()->text, "<color=#44AA44>line </color>39");

    auto* window = dev->root()->find("LogWindow")->getComponent<eng::RectTransform>();
    const Vec2 over = window->screenRect().center();
    // The wheel over the window is the window's: the view never zooms with it.
    EXPECT_FALSE(engine.queuePointer({PointerEvent::Kind::Wheel, over, 0, 1}));
    frame();
    EXPECT_EQ(dev->logScroll(), 3u);
    EXPECT_EQ(last->getComponent<eng::Text>()->text, "<color=#44AA44>line </color>36");
    ASSERT_TRUE(press(overlayButton("LogWindow/Newer")));
    EXPECT_EQ(dev->logScroll(), 0u);
    // Elsewhere the wheel goes on to the game.
    EXPECT_TRUE(engine.queuePointer({PointerEvent::Kind::Wheel, {5, 715}, 0, 1}));
}

TEST_F(DevOverlayTest, TheErrorBadgeAppearsAtTheFirstErrorEvenWhileClosed) {
    openLevel(1);
    eng::Log::warning("only a warning");
    frame();
    EXPECT_FALSE(dev->badge());
    eng::Log::error("something broke");
    frame();
    ASSERT_TRUE(dev->badge());
    EXPECT_FALSE(dev->isOpen());
    auto* count = dev->badge()->find("Badge/Count")->getComponent<eng::Text>();
    EXPECT_EQ(count->text, "1 error");
    eng::Log::error("again");
    frame();
    EXPECT_EQ(count->text, "2 errors");
    // Shown, never in the way: a press on the badge goes to what lies under it.
    EXPECT_EQ(eng::UISystem::raycast(
                  dev->badge()->find("Badge")->getComponent<eng::RectTransform>()->screenRect().center()) ==
                  dev->badge()->find("Badge")->getComponent<eng::Image>(),
              false);
    dev->setOpen(true);
    frame();
    auto* title = dev->root()->find("ErrorConsole/Title")->getComponent<eng::Text>();
    EXPECT_EQ(title->text, "2 errors, 1 warning");
    EXPECT_EQ(dev->root()->find("ErrorConsole/Line0")->getComponent<eng::Text>()->text,
              "<color=#FFC845>warning: only a warning</color>");
}

TEST_F(DevOverlayTest, TheTestPanelsSetSpeedAndTurboAndJumpToALevel) {
    bootToMenu();
    dev->setOpen(true);
    frame();
    ASSERT_TRUE(press(overlayButton("TestPanels/Level3")));
    frames(3);
    EXPECT_EQ(engine.activeScene().buildIndex(), rb::levelScene(3));
    EXPECT_TRUE(log.contains("Developer jump to level 3"));
    EXPECT_TRUE(dev->isOpen()) << "the overlays stay across scenes";

    ASSERT_TRUE(rb::MatManager::Set);
    ASSERT_TRUE(press(overlayButton("TestPanels/Speed3")));
    EXPECT_EQ(rb::MatManager::Set->GetSpeed(), 3);
    ASSERT_TRUE(press(overlayButton("TestPanels/Turbo")));
    EXPECT_FLOAT_EQ(engine.timeScale(), rb::DevOverlay::kTurbo);
    ASSERT_TRUE(press(overlayButton("TestPanels/Turbo")));
    EXPECT_FLOAT_EQ(engine.timeScale(), 1);

    // The counts are the events' own.
    frames(31);
    auto counts = rb::DevOverlay::subscriberCounts();
    auto passEnd = std::find_if(counts.begin(), counts.end(), [](auto& c) { return c.first == "PassEnd"; });
    ASSERT_NE(passEnd, counts.end());
    EXPECT_EQ(passEnd->second, rb::ControlGame::PassEnd.count());
    EXPECT_GT(passEnd->second, 0u);
    auto* left = dev->root()->find("TestPanels/CountsLeft")->getComponent<eng::Text>();
    EXPECT_NE(left->text.find("PassEnd  " + std::to_string(passEnd->second)), std::string::npos)
        << left->text;
}

TEST_F(DevOverlayTest, AutoPlayFillsTheCurrentTableThroughTheRealButtons) {
    openLevel(1);
    dev->setOpen(true);
    frame();
    ASSERT_TRUE(press(overlayButton("TestPanels/AutoPlay")));
    rb::SoloScore& score = *engine.findAll<rb::SoloScore>().at(0);
    const auto table = score.bitWork;
    ASSERT_FALSE(table.empty());
    for (int i = 0; i < 60 * 120 && dev->autoPlaying(); ++i) frame();
    EXPECT_FALSE(dev->autoPlaying());
    for (auto& row : table) EXPECT_TRUE(row && row->done);
    EXPECT_TRUE(log.contains("Developer auto-play: done: every row of the table is right")) << [&] {
        std::string s;
        for (auto& t : log.texts()) s += t + "\n";
        return s;
    }();
    // Its presses went through the panel, as a player's would.
    EXPECT_TRUE(log.containsSubstring("Start."));
}

}  // namespace
