// [Shell][Boot] The boot object's start-up, the privacy consent gate and the scene registry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "boot/PrivacyTexts.h"
#include "boot_fixture.h"
#include "eng/application.h"
#include "eng/resources.h"
#include "eng/ui/ui.h"
#include "level_scene.h"
#include "present/PlayerSettings.h"
#include "present/TextManager.h"
#include "progress/Mission.h"
#include "progress/UserManager.h"
#include "scenes.h"
#include "shell/Manager.h"
#include "shell/MatManager.h"

namespace {

using boottest::valueIn;

class BootTest : public boottest::GameTest {
protected:
    void SetUp() override {
        boottest::GameTest::SetUp();
        // The platform's hook: each consent, and what the log had said by then.
        eng::Application::setStorageConsentHook([this] { consents.push_back(int(log.texts().size())); });
    }
    void TearDown() override {
        eng::Application::setStorageConsentHook(nullptr);
        boottest::GameTest::TearDown();
    }
    rb::Manager& manager() { return *engine.findAll<rb::Manager>(true).at(0); }
    std::vector<int> consents;
};

TEST_F(BootTest, ANewPlayerIsAskedAndNothingElseHappensUntilAnAnswer) {
    boot();
    EXPECT_TRUE(manager().privacyObj->activeSelf());
    EXPECT_TRUE(log.contains("新用户打开隐私政䇿询问"));
    // Services start in their fixed order, the save is read before the question.
    int mis = lineOf("StartUp Mis."), save = lineOf("StartUp SaveLoad."), audio = lineOf("Audio StartUp."),
        ask = lineOf("新用户打开隐私政䇿询问");
    EXPECT_TRUE(mis >= 0 && mis < save && save < audio && audio < ask) << mis << " " << save << " " << audio;
    EXPECT_TRUE(log.contains("No saved game"));

    auto d = readSave();
    EXPECT_EQ(d.size(), 6u);
    EXPECT_FALSE(valueIn<bool>(d, "privacyPolicy", true));
    EXPECT_EQ(valueIn<std::int32_t>(d, "currentPlay", -1), 0);
    EXPECT_EQ(valueIn<std::int32_t>(d, "maxSave", -1), 0);
    EXPECT_EQ(valueIn<std::string>(d, "buildSet"), "Standard");
    EXPECT_TRUE(std::regex_match(valueIn<std::string>(d, "idClient"),
                                 std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")));
    EXPECT_FALSE(valueIn<std::string>(d, "userStamp").empty());

    frames(60);
    EXPECT_EQ(sceneName(), "Boot");
    EXPECT_FALSE(log.contains("To main."));
    EXPECT_FALSE(engine.quitRequested());
    EXPECT_TRUE(consents.empty()) << "the platform was told of a consent not given";
}

TEST_F(BootTest, DecliningQuitsAndLeavesTheConsentUnset) {
    boot();
    ASSERT_TRUE(press(manager().privacyCancel));
    EXPECT_TRUE(log.contains("不同意隐私政䇿"));
    EXPECT_TRUE(log.contains("Game out."));
    int saved = lineOf("<color=#00AAFF>Save done.</color>");
    EXPECT_TRUE(saved >= 0 && saved < lineOf("Game out.")) << "the answer is saved before the game quits";
    EXPECT_TRUE(engine.quitRequested());
    EXPECT_EQ(engine.exitCode(), 0);
    EXPECT_FALSE(valueIn<bool>(readSave(), "privacyPolicy", true));
    EXPECT_FALSE(log.containsSubstring("ManagerAds"));
    EXPECT_TRUE(consents.empty());
}

TEST_F(BootTest, AcceptingHidesTheDialogStartsTheAdsAndThenOpensTheMenu) {
    boot();
    rb::Manager& m = manager();
    ASSERT_TRUE(press(m.privacySure));
    ASSERT_TRUE(m.privacyObj);  // the boot scene is still there until the menu is ready
    EXPECT_FALSE(m.privacyObj->activeSelf());
    int accepted = lineOf("同意隐私政䇿"), ads = lineOf("<color=#0088AA>ManagerAds 初始化</color>"),
        menu = lineOf("To main.");
    EXPECT_TRUE(accepted >= 0 && accepted < ads && ads < menu) << accepted << " " << ads << " " << menu;
    EXPECT_TRUE(rb::Manager::User->privacyPolicy);

    // The answer is saved at once, before the menu is asked for.
    int saved = lineOf("<color=#00AAFF>Save done.</color>");
    EXPECT_TRUE(accepted >= 0 && accepted < saved && saved < menu) << saved;
    EXPECT_TRUE(valueIn<bool>(readSave(), "privacyPolicy"));
    // The platform hears of it once, with the consent saved.
    ASSERT_EQ(consents.size(), 1u);
    EXPECT_GT(consents[0], saved);
    frames(2);
    EXPECT_EQ(sceneName(), "MainMenu");
}

// The dialog reads its texts from the player's table; without the table it says so, shows empty labels
// and still takes the answer.
struct DialogCase {
    rb::Language lang;
    bool tableLost;
    std::vector<std::string> texts;  // title, sure, cancel
};

void PrintTo(const DialogCase& c, std::ostream* os) {
    *os << rb::languageTable(c.lang) << (c.tableLost ? ", table lost" : "");
}

class PrivacyTextsTest : public BootTest, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(PrivacyTextsTest, TheDialogsTextsComeFromTheTableAndALostTableLeavesItAnswerable) {
    const DialogCase& c = GetParam();
    const std::string assets = eng::Resources::root();
    const std::filesystem::path empty = boottest::freshDir();
    rb::PlayerSettings::languageFromCommandLine = c.lang;
    if (c.tableLost) eng::Resources::setRoot(empty.string());
    boot();
    frame();  // the dialog starts in the frame after the gate shows it
    eng::Resources::setRoot(assets);
    rb::PlayerSettings::languageFromCommandLine.reset();
    rb::TextManager::UseLanguage(rb::Language::Chinese);
    std::filesystem::remove_all(empty);

    // Title, notice, the two answers, then the language switch.
    auto labels = manager().privacyObj->getComponentsInChildren<eng::Text>(true);
    ASSERT_EQ(labels.size(), 6u);
    EXPECT_EQ((std::vector<std::string>{labels[0]->text, labels[2]->text, labels[3]->text}), c.texts);
    EXPECT_EQ((std::vector<std::string>{labels[4]->text, labels[5]->text}),
              (std::vector<std::string>{"中文", "English"}));
    EXPECT_EQ(labels[1]->text.empty(), c.tableLost);
    EXPECT_EQ(log.containsSubstring("\"Languages/Chinese\" not found"), c.tableLost);
    ASSERT_TRUE(press(manager().privacySure));
    EXPECT_TRUE(log.contains("同意隐私政䇿"));
}

INSTANTIATE_TEST_SUITE_P(
    Boot, PrivacyTextsTest,
    ::testing::Values(DialogCase{rb::Language::Chinese, false, {"隐私说明", "同意", "不同意"}},
                      DialogCase{rb::Language::English, false, {"Your Privacy", "I Agree", "No Thanks"}},
                      DialogCase{rb::Language::Chinese, true, {"", "", ""}}));

// A new player whose locale is English meets the dialog in English; its switch, each language in its
// own script, relabels it at once, is kept in the settings file, and the answer is still taken.
TEST_F(BootTest, TheConsentDialogsLanguageSwitchRelabelsItAtOnceAndIsKept) {
    eng::Application::setLocaleLanguage("en-US");
    boot();
    frame();
    eng::Application::setLocaleLanguage("zh-CN");
    auto* texts = manager().privacyObj->getComponent<rb::PrivacyTexts>();
    ASSERT_TRUE(texts && texts->languageBtn.size() == 2);
    auto face = [&](int i) { return texts->languageBtn[i]->gameObject().getComponent<eng::Image>()->color; };
    EXPECT_EQ(texts->title->text, "Your Privacy");
    EXPECT_EQ(face(1), texts->chosenFace);
    EXPECT_EQ(face(0), texts->otherFace);
    EXPECT_FALSE(std::filesystem::exists(dir / "settings.ini")) << "the locale's language is no choice";

    ASSERT_TRUE(press(texts->languageBtn[0]));
    EXPECT_EQ(texts->title->text, "隐私说明");
    EXPECT_EQ(texts->sure->text, "同意");
    EXPECT_EQ(face(0), texts->chosenFace);
    std::vector<std::string> warnings;
    std::ifstream in(dir / "settings.ini");
    const std::string kept((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(rb::PlayerSettings::Parse(kept, "settings.ini", &warnings).language, rb::Language::Chinese);

    ASSERT_TRUE(press(texts->languageBtn[1]));
    EXPECT_EQ(texts->cancel->text, "No Thanks");
    ASSERT_TRUE(press(manager().privacySure));
    EXPECT_TRUE(log.contains("同意隐私政䇿"));
    rb::TextManager::UseLanguage(rb::Language::Chinese);
}

TEST_F(BootTest, APlayerWhoAcceptedBeforeGoesStraightToTheMenu) {
    writeSave(boottest::saveOf(true, 4, 6));
    boot();
    EXPECT_TRUE(log.contains("保存值同意过隐私政䇿"));
    EXPECT_FALSE(log.contains("新用户打开隐私政䇿询问"));
    EXPECT_FALSE(manager().privacyObj->activeSelf());
    EXPECT_TRUE(log.contains("<color=#0088AA>ManagerAds 初始化</color>"));
    EXPECT_EQ(rb::Manager::Mis->currentPlay, 4);
    EXPECT_EQ(rb::Manager::Mis->maxSave, 6);
    EXPECT_EQ(consents.size(), 1u) << "a consent read from the save is one too";
    frames(2);
    EXPECT_EQ(sceneName(), "MainMenu");
    // The boot object and its services outlive the boot scene.
    EXPECT_TRUE(rb::Manager::Mis && rb::Manager::Save && rb::Manager::User && rb::Manager::Audio);
}

// A boot scene whose consent dialog is broken: every restart meets the same fault.
class BrokenBootTest : public boottest::GameTest {
protected:
    rb::Manager* manager = nullptr;
    eng::Button* cancel = nullptr;

    void open(bool withDialog) {
        // withDialog is captured by copy and the fixture's members are reached through this, so
        // the builder refers to no local of open().
        scene([&, withDialog](eng::Scene& s) {
            manager = &rb::scenes::makeBootObject(s);
            // Without a dialog both privacyObj and the buttons stay unset, and `cancel` stays
            // null.
            if (!withDialog) return;
            auto& canvas = s.createObject("Canvas");
            canvas.addComponent<eng::Canvas>();
            auto& dialog = canvas.createChild("Dialog");
            dialog.addComponent<eng::RectTransform>();
            auto& c = dialog.createChild("Cancel");
            c.addComponent<eng::RectTransform>();
            c.addComponent<eng::Image>();
            cancel = &c.addComponent<eng::Button>();
            manager->privacyObj = &dialog;
            manager->privacyCancel = cancel;  // and no accept button
        });
        frame();
    }
};

TEST_F(BrokenBootTest, NoDialogRestartsTheStartUpThreeTimesThenQuits) {
    open(false);
    // One first attempt plus three restarts makes 4.
    EXPECT_EQ(log.count("打开隐私询问，没有隐私组件，重启"), 4);
    // Each restart is complete: every service starts again and the save is read again.
    EXPECT_EQ(log.count("StartUp Mis."), 4);
    EXPECT_EQ(log.count("<color=#00AAFF>Load done.</color>"), 4);
    EXPECT_TRUE(log.containsSubstring("after 3 restarts"));
    EXPECT_TRUE(engine.quitRequested());
    EXPECT_EQ(engine.exitCode(), 1);
    EXPECT_FALSE(log.contains("To main."));
}

TEST_F(BrokenBootTest, AMissingButtonIsReportedAndRestartedWithoutPilingUpHandlers) {
    open(true);
    EXPECT_EQ(
        log.count(eng::LogLevel::Error, "隐私协议出错，重跑启动\nManager (Manager): privacySure is not set"),
        4);
    // Four start-ups met the same cancel button; if each had added a handler without removing the
    // last, the count would be 4.
    EXPECT_EQ(cancel->onClick.count(), 1u);
    EXPECT_EQ(engine.exitCode(), 1);
}

// Reads the registry's handles from its own early start-up, as any scene component may.
class HandleProbe : public eng::Component {
    RB_COMPONENT(HandleProbe)
public:
    // Stored at the moment each hook runs, because a look from the test afterwards would see only
    // the final state.
    bool inAwake = false, inStart = false;
    void awake() override { inAwake = published(); }
    void start() override { inStart = published(); }
    static bool published() {
        // The order matters: Tex is tested before texDict is read through it. The entry check also
        // requires the dictionary to be filled, not just the handle to be set.
        return rb::MatManager::Mat && rb::MatManager::Set && rb::MatManager::Tex &&
               rb::MatManager::Tex->texDict.count("MainS0") == 1;
    }
};

TEST_F(BootTest, TheSceneRegistryPublishesBeforeAnythingInItsSceneRuns) {
    HandleProbe* probe = nullptr;
    auto build = [&](eng::Scene& s) {
        // Being created first, the probe would wake before the registry if creation order decided,
        // so the test fails unless the registry publishes ahead of it.
        probe = &s.createObject("Probe").addComponent<HandleProbe>();  // made before the registry
        rb::scenes::makeRegistry(s);
    };
    scene(build);
    frame();
    EXPECT_TRUE(probe->inAwake);
    EXPECT_TRUE(probe->inStart);

    // Each scene's registry replaces the handles with its own services.
    scene(build);
    frame();
    EXPECT_TRUE(probe->inStart);
    // Compares the object itself: a handle still pointing at the first scene's service would be
    // non-null and yet wrong.
    EXPECT_EQ(rb::MatManager::Tex.get(),
              engine.activeScene().find("Registry")->getComponent<rb::TextManager>());
}

}  // namespace
