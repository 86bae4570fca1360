// [Menus][SceneSytem] The in-level system menu: its set-up from the skeleton every level starts from,
// when the next-level jump is offered, and its buttons.
#include <gtest/gtest.h>

#include "boot_fixture.h"
#include "eng/ui/ui.h"
#include "level_scene.h"
#include "menus/SceneSytem.h"
#include "present/TextManager.h"
#include "shell/Manager.h"
#include "shell/MatManager.h"
#include "progress/Mission.h"

namespace {

class SceneSytemTest : public boottest::GameTest {
protected:
    rb::SceneSytem& sys() { return *engine.findAll<rb::SceneSytem>(true).at(0); }
    static std::string label(const eng::Ref<eng::Button>& b) {
        return b->gameObject().getComponentInChildren<eng::Text>(true)->text;
    }
    // Boots, then opens a level the way the menu does.
    void playLevel(int level, std::int32_t max) {
        bootToMenu(level, max);
        rb::Manager::Mis->GoToPlayScene(level);
        frames(2);
    }
};

TEST_F(SceneSytemTest, TheSkeletonWiresTheMenuInHierarchyOrder) {
    playLevel(2, 2);
    rb::SceneSytem& s = sys();
    EXPECT_EQ(s.setSceneNumber, 2);
    EXPECT_EQ(s.mainPanel.get(), s.gameObject().child(1));
    EXPECT_EQ(s.sysBtn->gameObject().name(), "SysBtn");
    EXPECT_EQ(s.cancelBtn->gameObject().name(), "CancelBtn");
    EXPECT_EQ(s.outBtn->gameObject().name(), "OutBtn");
    EXPECT_EQ(s.jumpBtu->gameObject().name(), "JumpBtn");
    EXPECT_FALSE(s.mainPanel->activeSelf());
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
    for (const Case& c : {Case{3, 3, false}, Case{3, 4, true}, Case{9, 9, false}}) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", highest " << c.max);
        rb::Manager::Mis->maxSave = c.max;
        rb::Manager::Mis->GoToPlayScene(c.level);
        frames(2);
        EXPECT_EQ(sys().setSceneNumber, c.level);
        EXPECT_EQ(sys().jumpBtu->gameObject().activeSelf(), c.shown);
        EXPECT_EQ(label(sys().sysBtn), c.level == 9 ? "" : rb::MatManager::Tex->GetMainSelectMenu(c.level));
    }
}

TEST_F(SceneSytemTest, ALevelThatClosesTheJumpNeverOffersIt) {
    bootToMenu(0, 9);
    scene([](eng::Scene& s) { rb::scenes::makeLevelScene(s, 2, true); });
    frame();
    EXPECT_FALSE(sys().jumpBtu->gameObject().activeSelf());
}

TEST_F(SceneSytemTest, TheButtonsOpenCloseLeaveAndJumpWithTheirSounds) {
    playLevel(4, 6);
    rb::SceneSytem& s = sys();
    log.clear();
    ASSERT_TRUE(press(s.sysBtn));
    EXPECT_TRUE(s.mainPanel->activeSelf());
    ASSERT_TRUE(press(s.cancelBtn));
    EXPECT_FALSE(s.mainPanel->activeSelf());
    EXPECT_EQ(log.count("<color=#44AA44>UI sound </color>0"), 2);

    ASSERT_TRUE(press(s.sysBtn));
    log.clear();
    ASSERT_TRUE(press(s.jumpBtu));
    EXPECT_EQ(log.texts().at(0), "<color=#44AA44>UI sound </color>1");
    EXPECT_EQ(log.texts().at(1), "4");
    frames(2);
    EXPECT_EQ(sceneName(), "XOR");

    ASSERT_TRUE(press(sys().sysBtn));
    ASSERT_TRUE(press(sys().outBtn));
    EXPECT_TRUE(log.contains("To main."));
    frames(2);
    EXPECT_EQ(sceneName(), "MainMenu");
}

TEST_F(SceneSytemTest, TheNextLevelAfterTheLastIsRefusedAndNothingElseHappens) {
    playLevel(9, 9);
    log.clear();
    sys().NextScene();  // as a level-end panel would call it
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"<color=#44AA44>UI sound </color>1", "9",
                                                     "<color=#00AAFF>Save done.</color>"}));
    frames(3);
    EXPECT_EQ(sceneName(), "FullFree");
    EXPECT_EQ(rb::Manager::Mis->currentPlay, 9);
    EXPECT_EQ(rb::Manager::Mis->maxSave, 9);
}

TEST_F(SceneSytemTest, ALevelOpenedOnItsOwnKeepsItsJumpAndGoesNowhere) {
    engine.openScene(rb::kFirstLevelScene + 3);
    frame();
    EXPECT_TRUE(sys().jumpBtu->gameObject().activeSelf());  // as the scene has it
    ASSERT_TRUE(press(sys().sysBtn));
    ASSERT_TRUE(press(sys().outBtn));
    EXPECT_TRUE(log.containsSubstring("no Mission"));
    frames(2);
    EXPECT_EQ(sceneName(), "NOT");
}

}  // namespace
