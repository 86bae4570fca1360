// [Menus][Settings] The settings panel on the real scenes: reached from the main menu and from a level's
// system menu, every press applied at once and kept in the settings file, and a language switch that
// relabels the open scene while a run goes on.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "boot_fixture.h"
#include "eng/application.h"
#include "eng/audio/audio_source.h"
#include "eng/ui/ui.h"
#include "levels/SoloLogicUI.h"
#include "menus/MainUI.h"
#include "menus/SceneSytem.h"
#include "menus/SettingsPanel.h"
#include "present/AudioManager.h"
#include "present/KeyShortcuts.h"
#include "present/PlayerSettings.h"
#include "present/TextManager.h"
#include "progress/Mission.h"
#include "shell/Manager.h"

namespace {

using rb::Language;

class SettingsPanelTest : public boottest::GameTest {
protected:
    void TearDown() override {
        rb::TextManager::UseLanguage(Language::Chinese);
        eng::Application::setFullscreen(false);
        boottest::GameTest::TearDown();
    }
    rb::SettingsPanel& panel() { return *engine.findAll<rb::SettingsPanel>(true).at(0); }
    static std::string label(const eng::Ref<eng::Button>& b) {
        return b->gameObject().getComponentInChildren<eng::Text>(true)->text;
    }
    std::string settingsFile() const {
        std::ifstream in(dir / "settings.ini", std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

TEST_F(SettingsPanelTest, TheMenusButtonOpensItAndEveryPressAppliesAndIsKept) {
    bootToMenu();
    rb::SettingsPanel& p = panel();
    ASSERT_TRUE(p.openBtn && p.panel);
    EXPECT_EQ(label(p.openBtn), "设置");
    EXPECT_FALSE(p.panel->activeSelf());
    // The menu's own buttons are still the five and ten its set-up takes.
    EXPECT_EQ(engine.findAll<rb::MainUI>().at(0)->mainBtn.size(), 5u);

    ASSERT_TRUE(press(p.openBtn));
    EXPECT_TRUE(p.panel->activeSelf());
    EXPECT_EQ(p.musicValue->text, "100");
    EXPECT_EQ(p.muteValue->text, "关");
    EXPECT_EQ(label(p.languageBtn[0]), "中文");
    EXPECT_EQ(label(p.languageBtn[1]), "English");

    auto* audio = rb::Manager::Audio.get();
    ASSERT_TRUE(press(p.musicDown));
    ASSERT_TRUE(press(p.musicDown));
    ASSERT_TRUE(press(p.soundDown));
    EXPECT_EQ(p.musicValue->text, "80");
    EXPECT_FLOAT_EQ(audio->musicSource->gain(), 0.8f);
    EXPECT_FLOAT_EQ(audio->uiSource->gain(), 0.9f);
    ASSERT_TRUE(press(p.muteBtn));
    EXPECT_EQ(p.muteValue->text, "开");
    EXPECT_EQ(audio->musicSource->gain(), 0.0f);
    EXPECT_EQ(audio->backRunNoise->gain(), 0.0f);
    ASSERT_TRUE(press(p.fullscreenBtn));
    EXPECT_TRUE(eng::Application::fullscreen());
    ASSERT_TRUE(press(p.musicUp));  // up to 90 while muted: still silent
    EXPECT_EQ(audio->musicSource->gain(), 0.0f);
    EXPECT_EQ(p.textSizeValue->text, "标准");
    struct Reset {
        ~Reset() {
            eng::Application::setReducedMotion(false);
            eng::UISystem::setTextScale(1);
        }
    } reset;
    ASSERT_TRUE(press(p.motionBtn));
    EXPECT_TRUE(eng::Application::reducedMotion());
    EXPECT_EQ(p.motionValue->text, "开");
    ASSERT_TRUE(press(p.textSizeBtn));
    EXPECT_FLOAT_EQ(eng::UISystem::textScale(), rb::PlayerSettings::kLargeTextScale);
    EXPECT_EQ(p.textSizeValue->text, "大");
    EXPECT_TRUE(eng::UISystem::whyNotPressable(*p.closeBtn).empty());  // the grown panel still works

    std::vector<std::string> warnings;
    rb::SettingsValues kept = rb::PlayerSettings::Parse(settingsFile(), "settings.ini", &warnings);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(kept.musicVolume, 90);
    EXPECT_EQ(kept.soundVolume, 90);
    EXPECT_TRUE(kept.mute);
    EXPECT_TRUE(kept.fullscreen);
    EXPECT_EQ(kept.reducedMotion, true);
    EXPECT_TRUE(kept.largeText);
    // Settings never reach the save.
    EXPECT_EQ(readSave().size(), 6u);

    ASSERT_TRUE(press(p.closeBtn));
    EXPECT_FALSE(p.panel->activeSelf());
}

TEST_F(SettingsPanelTest, EnglishRelabelsTheMenuAtOnceAndIsTheLanguageOfTheNextStart) {
    bootToMenu();
    rb::SettingsPanel& p = panel();
    rb::MainUI& menu = *engine.findAll<rb::MainUI>().at(0);
    ASSERT_TRUE(press(p.openBtn));
    ASSERT_TRUE(press(p.languageBtn[1]));
    EXPECT_EQ(rb::TextManager::CurrentLanguage(), Language::English);
    EXPECT_EQ(label(menu.mainBtn[0]), "Play");
    EXPECT_EQ(label(menu.sclectBtn[1]), "The AND Gate");
    EXPECT_EQ(label(p.openBtn), "Settings");
    EXPECT_EQ(p.muteValue->text, "Off");
    EXPECT_TRUE(p.panel->activeSelf());  // the panel stays open on its new texts
    EXPECT_NE(settingsFile().find("language = en"), std::string::npos);

    // The next scene opened reads the English table too.
    rb::Manager::Mis->GoToPlayScene(2);
    frames(2);
    EXPECT_EQ(label(engine.findAll<rb::SceneSytem>().at(0)->sysBtn), "The OR Gate");
}

TEST_F(SettingsPanelTest, SwitchingInsideALevelRelabelsItAndTheRunGoesOn) {
    bootToMenu(1, 1);
    rb::Manager::Mis->GoToPlayScene(1);
    frames(2);
    rb::SceneSytem& sys = *engine.findAll<rb::SceneSytem>().at(0);
    rb::SoloLogicUI& ui = *engine.findAll<rb::SoloLogicUI>().at(0);
    const std::string startLabel = label(ui.startBtu);
    ASSERT_TRUE(press(ui.A_Btu));
    ASSERT_TRUE(press(ui.startBtu));
    frames(20);  // the balls are rolling
    ASSERT_FALSE(log.containsSubstring("Result </color>"));

    ASSERT_TRUE(press(sys.sysBtn));
    rb::SettingsPanel& p = panel();
    ASSERT_TRUE(press(p.openBtn));
    ASSERT_TRUE(press(p.languageBtn[1]));
    EXPECT_EQ(label(sys.sysBtn), "The AND Gate");
    EXPECT_EQ(label(sys.cancelBtn), "Back to the Game");
    EXPECT_EQ(label(ui.startBtu), "Start!");
    EXPECT_NE(label(ui.startBtu), startLabel);
    ASSERT_TRUE(press(p.closeBtn));
    ASSERT_TRUE(press(sys.cancelBtn));

    // The same run ends with the row it was started with.
    engine.runFor(15, dt);
    EXPECT_TRUE(log.contains("<color=#FFAA00>Result </color> 1 0 0"));
    EXPECT_EQ(sceneName(), engine.buildList().at(3).name);
}

// Esc closes what is on top: the settings first, then the system menu under them.
TEST_F(SettingsPanelTest, EscapeClosesTheSettingsBeforeTheSystemMenu) {
    bootToMenu(1, 1);
    engine.dontDestroyOnLoad(engine.createObject("Keys").addComponent<rb::KeyShortcuts>().gameObject());
    rb::Manager::Mis->GoToPlayScene(1);
    frames(2);
    rb::SceneSytem& sys = *engine.findAll<rb::SceneSytem>().at(0);
    ASSERT_TRUE(press(sys.sysBtn));
    ASSERT_TRUE(press(panel().openBtn));
    auto escape = [&] {
        engine.queueKey(eng::Key::Escape, true);
        frame();
        engine.queueKey(eng::Key::Escape, false);
        frames(2);
    };
    escape();
    EXPECT_FALSE(panel().panel->activeSelf());
    EXPECT_TRUE(sys.mainPanel->activeSelf());
    escape();
    EXPECT_FALSE(sys.mainPanel->activeSelf());
}

}  // namespace
