// [Menus][SceneSytem] The in-level system menu: its set-up from the skeleton every level starts from,
// when the next-level jump is offered, and its buttons.
#include <gtest/gtest.h>

#include "boot_fixture.h"
#include "eng/ui/ui.h"
#include "level_scene.h"
#include "menus/SceneSytem.h"
#include "menus/ViewReset.h"
#include "present/TextManager.h"
#include "progress/Mission.h"
#include "shell/Manager.h"
#include "shell/MatManager.h"

namespace {

// Drives the system menu inside real level scenes. Most tests boot and enter a level through
// Mission, as the main menu does; others build or open a level scene directly to show what changes
// without that path.
class SceneSytemTest : public boottest::GameTest {
protected:
    // Fetched again after each change of level, since every level scene has a menu of its own.
    rb::SceneSytem& sys() { return *engine.findAll<rb::SceneSytem>(true).at(0); }
    static std::string label(const eng::Ref<eng::Button>& b) {
        return b->gameObject().getComponentInChildren<eng::Text>(true)->text;
    }
    // Boots, then opens a level the way the menu does.
    void playLevel(int level, std::int32_t max) {
        // The save is prepared first, so the highest level is known when the scene opens and
        // decides about the jump button.
        bootToMenu(level, max);
        rb::Manager::Mis->GoToPlayScene(level);
        // The change of scene is not immediate; the checks wait for the new level to be loaded.
        frames(2);
    }
};

TEST_F(SceneSytemTest, TheSkeletonWiresTheMenuInHierarchyOrder) {
    playLevel(2, 2);
    rb::SceneSytem& s = sys();
    EXPECT_EQ(s.setSceneNumber, 2);
    // The panel is the second child of the menu object, so moving children in the skeleton changes
    // what gets wired.
    EXPECT_EQ(s.mainPanel.get(), s.gameObject().child(1));
    EXPECT_EQ(s.sysBtn->gameObject().name(), "SysBtn");
    EXPECT_EQ(s.cancelBtn->gameObject().name(), "CancelBtn");
    EXPECT_EQ(s.outBtn->gameObject().name(), "OutBtn");
    EXPECT_EQ(s.jumpBtu->gameObject().name(), "JumpBtn");
    EXPECT_FALSE(s.mainPanel->activeSelf());
    // The button that opens the menu bears the name of the level, here number 2.
    EXPECT_EQ(label(s.sysBtn), "或门 OR");
    EXPECT_EQ(label(s.jumpBtu), "下一关");
    EXPECT_FALSE(label(s.cancelBtn).empty());
    EXPECT_FALSE(label(s.outBtn).empty());
}

TEST_F(SceneSytemTest, TheJumpIsOfferedOnlyBelowTheHighestLevelReached) {
    struct Case {
        int level;
        std::int32_t max;
        bool shown;
    };
    bootToMenu();
    // The level has to be below the highest one reached: 3 of 3 offers no jump, 3 of 4 does, and
    // the last level has nowhere to go.
    for (const Case& c : {Case{3, 3, false}, Case{3, 4, true}, Case{9, 9, false}}) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", highest " << c.max);
        // Set before the level is entered, because the menu compares the two numbers when it
        // opens.
        rb::Manager::Mis->maxSave = c.max;
        rb::Manager::Mis->GoToPlayScene(c.level);
        frames(2);
        EXPECT_EQ(sys().setSceneNumber, c.level);
        EXPECT_EQ(sys().jumpBtu->gameObject().activeSelf(), c.shown);
        // Level 9 leaves this button blank, although the level list does have a name for it.
        EXPECT_EQ(label(sys().sysBtn), c.level == 9 ? "" : rb::MatManager::Tex->GetMainSelectMenu(c.level));
    }
}

TEST_F(SceneSytemTest, ALevelThatClosesTheJumpNeverOffersIt) {
    bootToMenu(0, 9);
    // The last argument closes the jump. With level 2 and a highest of 9 it would be offered
    // otherwise.
    scene([](eng::Scene& s) { rb::scenes::makeLevelScene(s, 2, true); });
    frame();
    EXPECT_FALSE(sys().jumpBtu->gameObject().activeSelf());
}

TEST_F(SceneSytemTest, TheButtonsOpenCloseLeaveAndJumpWithTheirSounds) {
    // Level 4 with a highest of 6 makes the jump available.
    playLevel(4, 6);
    rb::SceneSytem& s = sys();
    log.clear();
    ASSERT_TRUE(press(s.sysBtn));
    EXPECT_TRUE(s.mainPanel->activeSelf());
    ASSERT_TRUE(press(s.cancelBtn));
    EXPECT_FALSE(s.mainPanel->activeSelf());
    // Opening and closing both play sound 0; leaving and jumping play sound 1.
    EXPECT_EQ(log.count("<color=#44AA44>UI sound </color>0"), 2);

    ASSERT_TRUE(press(s.sysBtn));
    log.clear();
    ASSERT_TRUE(press(s.jumpBtu));
    EXPECT_EQ(log.texts().at(0), "<color=#44AA44>UI sound </color>1");
    // The number logged is that of the level being left, not of the one to come.
    EXPECT_EQ(log.texts().at(1), "4");
    frames(2);
    EXPECT_EQ(sceneName(), "XOR");

    // The reference s belongs to the level just left, so the menu of the new level is fetched
    // here.
    ASSERT_TRUE(press(sys().sysBtn));
    ASSERT_TRUE(press(sys().outBtn));
    EXPECT_TRUE(log.contains("To main."));
    frames(2);
    EXPECT_EQ(sceneName(), "MainMenu");
}

// A hurried double tap on the panel: the first of leave and jump is carried out, once, and the level
// being left takes no more presses, in the same frame or (while the menu loads) in the next.
TEST_F(SceneSytemTest, OnceALeaveOrJumpIsAskedForTheLevelTakesNoMorePresses) {
    enum Which { Out, Jump };
    struct Case {
        Which first, second;
        bool sameFrame;
    };
    const Case cases[] = {{Out, Out, true},   {Out, Out, false}, {Out, Jump, true},
                          {Out, Jump, false}, {Jump, Out, true}, {Jump, Jump, true}};
    playLevel(4, 6);
    int leavings = 0;
    // ClearEvents stands for a level being left, so its count shows a second departure even where
    // the final scene would look the same.
    rb::Manager::Mis->ClearEvents.subscribe(this, "probe", [&] { ++leavings; });
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.first == Out ? "out" : "jump") << " then " << (c.second == Out ? "out" : "jump")
                     << (c.sameFrame ? " in one frame" : " a frame later"));
        ASSERT_EQ(sceneName(), "NAND");
        ASSERT_TRUE(press(sys().sysBtn));
        auto button = [&](Which w) { return (w == Out ? sys().outBtn : sys().jumpBtu).get(); };
        // Taken before the first tap is handled, so that it is the button of the level being left
        // and not one of the next scene.
        eng::Button* second = button(c.second);
        log.clear();
        leavings = 0;
        ASSERT_TRUE(rbtest::queueTap(engine, button(c.first)));
        if (c.sameFrame) {
            ASSERT_TRUE(rbtest::queueTap(engine, second));
        } else {
            frame();
            // The button gives a reason of its own for being blocked while the old level is still
            // on screen.
            EXPECT_EQ(eng::UISystem::whyNotPressable(*second), "the scene is being left");
            eng::Vec2 at = eng::UISystem::screenCenter(*second);  // a finger does not ask first
            // Sends the raw press and release to the place of the button, so the blocked state is
            // tried by a real touch and not only by the query above.
            engine.queuePointer({eng::PointerEvent::Kind::Down, at, 0, 0});
            engine.queuePointer({eng::PointerEvent::Kind::Up, at, 0, 0});
        }
        frames(3);
        bool out = c.first == Out;
        // Exactly one departure, whichever pair of buttons was tapped. The expectations that
        // follow depend on the first tap alone.
        EXPECT_EQ(leavings, 1);
        EXPECT_EQ(log.count("To main."), out ? 1 : 0);
        EXPECT_EQ(log.count("<color=#00AAFF>Next play scene </color>5"), out ? 0 : 1);
        // Only a jump saves, as it moves on to level 5; leaving writes nothing.
        EXPECT_EQ(log.count("<color=#00AAFF>Save done.</color>"), out ? 0 : 1);
        // Both buttons play this sound, so a second press getting through would raise the count to
        // 2.
        EXPECT_EQ(log.count("<color=#44AA44>UI sound </color>1"), 1);
        EXPECT_EQ(sceneName(), out ? "MainMenu" : "XOR");
        EXPECT_EQ(rb::Manager::Mis->currentPlay, out ? 4 : 5);
        // Returns to level 4 for the next round, which begins by checking that NAND is open.
        rb::Manager::Mis->GoToPlayScene(4);
        frames(2);
    }
    // The callback refers to the local counter and must be gone before the test ends.
    rb::Manager::Mis->ClearEvents.unsubscribe(this, "probe");
}

TEST_F(SceneSytemTest, TheNextLevelAfterTheLastIsRefusedAndNothingElseHappens) {
    playLevel(9, 9);
    log.clear();
    // Called directly because the jump button is hidden on the last level.
    sys().NextScene();  // as a level-end panel would call it
    // The sound, the number and the save still happen; what is absent is a "Next play scene" line,
    // so level 9 stays open and both stored numbers keep their value.
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"<color=#44AA44>UI sound </color>1", "9",
                                                     "<color=#00AAFF>Save done.</color>"}));
    frames(3);
    EXPECT_EQ(sceneName(), "FullFree");
    EXPECT_EQ(rb::Manager::Mis->currentPlay, 9);
    EXPECT_EQ(rb::Manager::Mis->maxSave, 9);
}

TEST_F(SceneSytemTest, ALevelOpenedOnItsOwnKeepsItsJumpAndGoesNowhere) {
    // Without the boot scene there is no Mission to compare levels with, so the jump button keeps
    // the state it was built with, and leaving is reported and refused.
    engine.openScene(rb::levelScene(3));
    frame();
    EXPECT_TRUE(sys().jumpBtu->gameObject().activeSelf());  // as the scene has it
    ASSERT_TRUE(press(sys().sysBtn));
    ASSERT_TRUE(press(sys().outBtn));
    EXPECT_TRUE(log.containsSubstring("no Mission"));
    frames(2);
    EXPECT_EQ(sceneName(), "NOT");
}

// Every level has the button that brings the machine back into view: labelled from the text table,
// pressable at the level's start, and its press asks the window for its opening view.
TEST_F(SceneSytemTest, EveryLevelHasAViewResetButtonThatAsksForTheOpeningView) {
    bootToMenu(0, 9);
    for (int level = 0; level <= 9; ++level) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        rb::Manager::Mis->GoToPlayScene(level);
        frames(3);
        // Only active objects are searched, so the button must be usable without opening the
        // system menu first.
        auto all = engine.findAll<rb::ViewReset>();
        ASSERT_EQ(all.size(), 1u);
        ASSERT_TRUE(all[0]->button);
        EXPECT_EQ(label(all[0]->button), rb::MatManager::Tex->GetTextForDictionary("ViewReset"));
        EXPECT_FALSE(label(all[0]->button).empty());
        // Takes away any request still waiting, so that the one found after the press can only
        // come from the button.
        engine.takeViewResetRequest();
        ASSERT_TRUE(press(all[0]->button)) << eng::UISystem::whyNotPressable(*all[0]->button);
        EXPECT_TRUE(engine.takeViewResetRequest());
        EXPECT_TRUE(log.contains("View reset."));
        // Taking the request also clears it, so one press resets the view once.
        EXPECT_FALSE(engine.takeViewResetRequest()) << "the request is taken once";
    }
}

}  // namespace
