// [Ads][Boot] The ad hookup inside the boot flow: the real boot scene on the offline SDK, and boot scenes
// whose advertising fails in each way; the main menu opens every time. The house banner speaks the
// player's language.
#include <gtest/gtest.h>

#include <regex>

#include "ads/AdBanner.h"
#include "ads/AdSdkStarter.h"
#include "ads/AdSettings.h"
#include "ads/ManagerAds.h"
#include "ads/OfflineAdSdk.h"
#include "boot_fixture.h"
#include "eng/resources.h"
#include "fake_sdk.h"
#include "present/PlayerSettings.h"
#include "present/TextManager.h"
#include "scenes.h"
#include "shell/Manager.h"

namespace {

namespace fs = std::filesystem;

class AdsBootTest : public boottest::GameTest {
protected:
    bool noKeyLogged() const {
        const std::regex key("[0-9a-fA-F]{32}");
        for (auto& l : log.texts())
            if (std::regex_search(l, key)) return false;
        return true;
    }
    // A boot scene whose Ads object is made by `ads`; a returning player, so the menu follows at once.
    template <class F>
    void bootWith(F ads) {
        writeSave(boottest::saveOf(true, 0, 0));
        scene([&](eng::Scene& s) {
            rb::scenes::makeBootObject(s);
            ads(s);
        });
        frames(4);
    }
};

TEST_F(AdsBootTest, TheRealBootSceneDeniesBeforeTheQuestionAndStartsTheOfflineSdkAfterConsent) {
    boot();
    int supplier = lineOf("广告供应商 AdSdkStarter"),
        closed = lineOf("<color=#0088AA>Ads (AdSdkStarter)</color> 关闭权限"),
        ask = lineOf("新用户打开隐私政䇿询问");
    EXPECT_TRUE(supplier >= 0 && supplier < closed && closed < ask)
        << supplier << " " << closed << " " << ask;
    EXPECT_FALSE(log.containsSubstring("打开权限"));

    rb::Manager& m = *engine.findAll<rb::Manager>(true).at(0);
    ASSERT_TRUE(press(m.privacySure));
    int opened = lineOf("<color=#0088AA>Ads (AdSdkStarter)</color> 打开权限"), menu = lineOf("To main.");
    EXPECT_TRUE(opened > ask && opened < menu) << opened << " " << menu;
    EXPECT_TRUE(log.containsSubstring("OfflineAdSdk</color> app "));
    frames(2);
    EXPECT_EQ(sceneName(), "MainMenu");
    // Loaded a frame after the request, then shown by the game's own path.
    const std::string& placement = rb::AdBanner::mPlacementId_banner_all;
    int loaded = lineOf("Developer callback onAdLoad: " + placement),
        ready = lineOf("<color=#0088AA>Developer is banner ready....</color>"),
        impressed = lineOf("Developer callback onAdImpress: " + placement);
    EXPECT_TRUE(menu < loaded && loaded < ready && ready < impressed)
        << loaded << " " << ready << " " << impressed;
    EXPECT_FALSE(log.containsSubstring("加载失败"));
    // The ad object went along with the boot object; its SDK is the shipped one.
    eng::GameObject* ads = engine.persistentScene().find("Ads");
    ASSERT_TRUE(ads);
    EXPECT_TRUE(ads->getComponent<rb::AdBanner>());
    EXPECT_EQ(rb::ManagerAds::adInitialize.get(), ads->getComponent<rb::AdSdkStarter>());
    EXPECT_TRUE(noKeyLogged());
}

// The house banner's tag and title are the text table's, in the player's language from the first frame
// it shows, and follow a language switch like every other text.
class BannerLanguageTest : public AdsBootTest, public ::testing::WithParamInterface<rb::Language> {
protected:
    void TearDown() override {
        rb::PlayerSettings::languageFromCommandLine.reset();
        rb::TextManager::UseLanguage(rb::Language::Chinese);
        AdsBootTest::TearDown();
    }
};

TEST_P(BannerLanguageTest, TheHouseBannerSpeaksThePlayersLanguage) {
    auto shown = [&] {
        eng::GameObject* b = engine.persistentScene().find("OfflineAdSdk/HouseBanner/Strip");
        if (!b) return std::string("no banner");
        return b->find("Tag")->getComponent<eng::Text>()->text + " | " +
               b->find("Title")->getComponent<eng::Text>()->text;
    };
    const std::string chinese = "广告 | 滚动的比特  Rolling Bits", english = "Ad | Rolling Bits";
    const bool en = GetParam() == rb::Language::English;
    rb::PlayerSettings::languageFromCommandLine = GetParam();
    bootToMenu();
    ASSERT_EQ(sceneName(), "MainMenu");
    EXPECT_EQ(shown(), en ? english : chinese);
    rb::TextManager::SwitchLanguage(en ? rb::Language::Chinese : rb::Language::English);
    EXPECT_EQ(shown(), en ? chinese : english);
    EXPECT_EQ(log.count(eng::LogLevel::Error), 0);  // both tables have the banner's keys
}

INSTANTIATE_TEST_SUITE_P(Languages, BannerLanguageTest, ::testing::ValuesIn(rb::kLanguages),
                         [](const ::testing::TestParamInfo<rb::Language>& p) {
                             return std::string(rb::languageTable(p.param));
                         });

// The house banner after consent: a strip across the top of the screen, drawn over everything of the
// scenes, kept across scene changes, and never over a button: the interface lays out below it. On a
// wide, a large and a narrow (4:3) window alike, every button stays whole on the screen and no button
// lies over another one the player can press.
TEST_F(AdsBootTest, AfterConsentTheBannerStripIsAtTheTopAndNoButtonLiesUnderIt) {
    engine.setScreenSize({1280, 720});
    boot();
    rb::Manager& m = *engine.findAll<rb::Manager>(true).at(0);
    ASSERT_TRUE(press(m.privacySure));
    frames(3);
    ASSERT_EQ(sceneName(), "MainMenu");

    auto stripRect = [&]() -> eng::Rect {
        eng::GameObject* s = engine.persistentScene().find("OfflineAdSdk/HouseBanner/Strip");
        if (!s) return {};
        return s->getComponent<eng::RectTransform>()->screenRect();
    };
    auto checkScene = [&](eng::Vec2 screen, const std::string& where) {
        SCOPED_TRACE(where + " at " + std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
        const float strip = rb::OfflineAdSdk::stripPixels(screen.y, engine.pixelsPerWindowUnit());
        EXPECT_FLOAT_EQ(eng::UISystem::reservedTop(), strip);
        EXPECT_GE(strip, 44 * engine.pixelsPerWindowUnit());
        eng::Rect r = stripRect();
        EXPECT_FLOAT_EQ(r.min.y, 0);
        EXPECT_NEAR(r.max.y, strip, 0.01f);  // through the canvas scale and back
        EXPECT_FLOAT_EQ(r.min.x, 0);
        EXPECT_FLOAT_EQ(r.max.x, screen.x);
        // Drawn last of all: nothing of the scene covers it.
        auto list = eng::UISystem::drawList();
        ASSERT_FALSE(list.empty());
        EXPECT_TRUE(list.back()->gameObject().name() == "Title" || list.back()->gameObject().name() == "Tag");
        std::vector<std::pair<std::string, eng::Rect>> live;
        for (eng::Button* b : engine.findAll<eng::Button>(true)) {
            if (b->gameObject().name() == "Strip") continue;
            auto* rt = b->gameObject().getComponent<eng::RectTransform>();
            if (!rt) continue;
            eng::Rect br = rt->screenRect();
            const std::string name = b->gameObject().name();
            EXPECT_GE(br.min.y, strip) << name << " reaches up to y " << br.min.y;
            // Nor is one pushed off the bottom by the shorter room, nor off a side on a narrow screen.
            EXPECT_LE(br.max.y, screen.y + 0.5f) << name << " reaches down to y " << br.max.y;
            EXPECT_GE(br.min.x, -0.5f) << name << " reaches left to x " << br.min.x;
            EXPECT_LE(br.max.x, screen.x + 0.5f) << name << " reaches right to x " << br.max.x;
            if (eng::UISystem::whyNotPressable(*b).empty()) live.emplace_back(name, br);
        }
        EXPECT_FALSE(live.empty());
        for (std::size_t i = 0; i < live.size(); ++i)
            for (std::size_t j = i + 1; j < live.size(); ++j) {
                const eng::Rect &a = live[i].second, &b = live[j].second;
                bool apart = a.max.x <= b.min.x + 0.5f || b.max.x <= a.min.x + 0.5f ||
                             a.max.y <= b.min.y + 0.5f || b.max.y <= a.min.y + 0.5f;
                EXPECT_TRUE(apart) << live[i].first << " and " << live[j].first << " overlap";
            }
    };
    // Windows, and phones held sideways at their pixel ratios, where the strip must stay finger high.
    const struct {
        eng::Vec2 screen;
        float ratio;
    } screens[] = {
        {{1280, 720}, 1}, {{1920, 1080}, 1}, {{1024, 768}, 1}, {{2532, 1170}, 3}, {{1334, 750}, 2}};
    for (const auto& [screen, ratio] : screens) {
        engine.setScreenSize(screen);
        engine.setPixelsPerWindowUnit(ratio);
        engine.loadScene(rb::kMainMenuScene);
        frames(3);
        checkScene(screen, "main menu");
        for (int level = 0; level < rb::kLevelCount; ++level) {
            engine.loadScene(rb::levelScene(level));
            frames(3);
            checkScene(screen, "level " + std::to_string(level));
        }
    }
}

// A boot of a returning player on an asset tree like the build's, whose settings file is spoilt
// (content) or taken out (null): no advertising, one clear line naming the reason, and the menu.
class AdsSettingsBootTest : public AdsBootTest {
protected:
    std::string realRoot;
    void TearDown() override {
        if (!realRoot.empty()) eng::Resources::setRoot(realRoot);
        AdsBootTest::TearDown();
    }
    void bootOnSettings(const char* content, const std::string& reason) {
        realRoot = eng::Resources::root();
        const fs::path assets = dir / "assets";
        fs::create_directories(assets / "Config");
        for (auto& e : fs::directory_iterator(realRoot))
            if (e.path().filename() != "Config")
                fs::create_directory_symlink(e.path(), assets / e.path().filename());
        if (content) std::ofstream(assets / "Config" / "ads.txt") << content;
        eng::Resources::setRoot(assets.string());
        bootToMenu();
        int lines = 0;
        for (auto& l : log.lines())
            if (l.text.find("no advertising") != std::string::npos) {
                ++lines;
                EXPECT_EQ(l.level, eng::LogLevel::Error);
                EXPECT_NE(l.text.find(reason), std::string::npos) << l.text;
            }
        EXPECT_EQ(lines, 1);
        EXPECT_FALSE(log.containsSubstring("打开权限"));
        EXPECT_FALSE(log.containsSubstring("初始化 Banner"));
        EXPECT_EQ(sceneName(), "MainMenu");
    }
};

TEST_F(AdsSettingsBootTest, AMissingSettingsFileMeansNoAdvertising) {
    bootOnSettings(nullptr, "Config/ads.txt not found");
}

TEST_F(AdsSettingsBootTest, ADamagedSettingsFileMeansNoAdvertising) {
    bootOnSettings("select = 0\nset0.appKey = 12345\n", "Config/ads.txt line 2: set0.appKey must be 32");
}

TEST_F(AdsBootTest, AnSdkThatThrowsWhileStartingLeavesTheGameGoingToTheMenu) {
    auto sdk = std::make_shared<adstest::FakeSdk>();
    sdk->failInit = "init refused";
    bootWith(
        [&](eng::Scene& s) { rb::scenes::makeAdsObject(s, sdk, rb::AdSettings::parse(adstest::kSettings)); });
    EXPECT_EQ(log.count(eng::LogLevel::Error, "ManagerAds 未完成初始化错误\ninit refused"), 1);
    EXPECT_EQ(sceneName(), "MainMenu");
}

TEST_F(AdsBootTest, WithoutASupplierTheGameGoesToTheMenu) {
    bootWith([](eng::Scene& s) { s.createObject("Ads").addComponent<rb::ManagerAds>(); });
    EXPECT_EQ(log.count(eng::LogLevel::Error, "没有广告供应商"), 1);
    EXPECT_EQ(log.count(eng::LogLevel::Error, "没挂载广告脚本，或没实现接口，不监听返回"), 1);
    EXPECT_EQ(sceneName(), "MainMenu");
}

}  // namespace
