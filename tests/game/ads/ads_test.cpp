// [Ads] The ad hookup on a recording SDK: the device-data denial until consent, the start order, the
// GDPR rule, the banner's callbacks and loading extras, and the offline SDK the build ships with.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>

#include "ads/AdBanner.h"
#include "ads/AdSdkStarter.h"
#include "ads/AdSettings.h"
#include "ads/ManagerAds.h"
#include "ads/OfflineAdSdk.h"
#include "eng/game_object.h"
#include "eng/ui/ui.h"
#include "fake_sdk.h"
#include "scenes.h"
#include "test_support.h"

namespace {

using adstest::FakeSdk;
using Calls = std::vector<std::string>;

// The order counts as well as the names: the recorded denial is compared with this list as a whole
// vector. Its 23 entries are also the length that the cleared denial after consent and the offline
// SDK's counts are checked against.
const std::vector<std::string> kDenied = {
    "os_vn",      "os_vc", "package_name", "app_vn",   "app_vc", "brand",  "model",        "screen",
    "mnc",        "mcc",   "language",     "timezone", "ua",     "orient", "network_type", "it_src",
    "android_id", "gaid",  "mac",          "imei",     "oaid",   "idfa",   "idfv"};

// Each test scripts the recording SDK first (`failInit`, `location`, `level`), then calls open(),
// then `StartUpAds()`, and reads `sdk->calls` and the log. Answers set after open() come too late
// for the early start-up that has already run there.
class AdsTest : public rbtest::EngineTest {
protected:
    eng::LogCapture log;
    // Shared with the ad object, so the recording and its events remain usable after that object
    // is destroyed, which the late location answer relies on.
    std::shared_ptr<FakeSdk> sdk = std::make_shared<FakeSdk>();
    // Not owned here. It is null until open() and must not be followed once the object is
    // destroyed.
    eng::GameObject* ads = nullptr;

    // A scene with the ad object alone; its early start-up runs here.
    void open(const rb::AdSettings& settings = rb::AdSettings::parse(adstest::kSettings)) {
        scene([&](eng::Scene& s) { ads = &rb::scenes::makeAdsObject(s, sdk, settings); });
    }
    // Neither this nor starter() checks for null, so a scene holding the full ad object must have
    // been built first.
    rb::AdBanner& banner() { return *ads->getComponent<rb::AdBanner>(); }
    rb::AdSdkStarter& starter() { return *ads->getComponent<rb::AdSdkStarter>(); }
    // Finds the first log line equal to `text` in full, not one merely containing it, and gives
    // its position, or -1 if there is none.
    int lineOf(std::string_view text) const {
        auto t = log.texts();
        auto it = std::find(t.begin(), t.end(), text);
        return it == t.end() ? -1 : static_cast<int>(it - t.begin());
    }
};

TEST_F(AdsTest, DeviceDataIsDeniedUntilConsentThenTheChosenSetStartsTheSdkAndTheBanner) {
    open();
    EXPECT_EQ(sdk->calls, Calls{"deny"});
    EXPECT_EQ(sdk->denials.at(0), kDenied);
    EXPECT_TRUE(log.contains("广告供应商 AdSdkStarter"));
    EXPECT_TRUE(log.contains("<color=#0088AA>Ads (AdSdkStarter)</color> 关闭权限"));
    frames(3);  // nothing more happens until the boot sequence asks
    EXPECT_EQ(sdk->calls.size(), 1u);

    rb::ManagerAds::StartUpAds();
    // The whole call list is compared, so an extra, missing or reordered call fails. The cleared
    // denial, custom data and channels must precede `init`, and the banner load must come last.
    EXPECT_EQ(
        sdk->calls,
        (Calls{"deny", "deny", "custom entry=yes", "channel ch_test", "subChannel sub.test", "debug on",
               "location", "init A2f2f2f2f2f2f2 22222222222222222222222222222aBc", "load b2b2b2b2b2b2b2"}));
    // Consent is passed on as a list of the same length with every entry blank, not as an empty
    // list. The parentheses matter: they build 23 empty strings.
    EXPECT_EQ(sdk->denials.at(1), std::vector<std::string>(23));
    EXPECT_EQ(rb::AdSdkStarter::mPlacementId_banner_all, "b2b2b2b2b2b2b2");
    EXPECT_EQ(rb::AdBanner::mPlacementId_banner_all, "b2b2b2b2b2b2b2");
    EXPECT_EQ(rb::AdBanner::showingScenario, "c2c2c2c2c2c2c2");
    int begin = lineOf("<color=#0088AA>ManagerAds 初始化</color>"),
        open = lineOf("<color=#0088AA>Ads (AdSdkStarter)</color> 打开权限"),
        where = lineOf("Developer callback didGetUserLocation(): 2"),
        bannerLine = lineOf("<color=#0088AA>初始化 Banner</color>");
    // Only `begin` needs its own check against -1. Any later line that is missing gives -1, which
    // cannot be greater than the position before it, so the chain fails by itself.
    EXPECT_TRUE(begin >= 0 && begin < open && open < where && where < bannerLine)
        << begin << " " << open << " " << where << " " << bannerLine;
    // The ads live on across scene changes.
    EXPECT_EQ(ads->scene(), &engine.persistentScene());
    // The key handed to `init` is in the recorded calls but must not turn up in any log line.
    for (auto& l : log.texts()) EXPECT_EQ(l.find("22222222222222222222222222222aBc"), std::string::npos) << l;
}

TEST_F(AdsTest, WithoutASupplierBothStepsReportAnErrorAndNothingBreaks) {
    // Builds the manager alone instead of using open(), so `ads` stays null here. The first error
    // comes from the scene's start-up, the second from `StartUpAds()`.
    scene([](eng::Scene& s) { s.createObject("Ads").addComponent<rb::ManagerAds>(); });
    EXPECT_EQ(log.count(eng::LogLevel::Error, "没有广告供应商"), 1);
    rb::ManagerAds::StartUpAds();
    EXPECT_EQ(log.count(eng::LogLevel::Error, "没挂载广告脚本，或没实现接口，不监听返回"), 1);
    frames(2);
}

TEST_F(AdsTest, AnSdkThatThrowsWhileStartingIsReportedWithItsMessage) {
    sdk->failInit = "the SDK gave up";
    open();
    rb::ManagerAds::StartUpAds();
    EXPECT_EQ(log.count(eng::LogLevel::Error, "ManagerAds 未完成初始化错误\nthe SDK gave up"), 1);
    // The banner load follows `init` in the start order, so a throw there must leave it
    // unrequested.
    EXPECT_EQ(std::count(sdk->calls.begin(), sdk->calls.end(), "load b2b2b2b2b2b2b2"), 0);
}

TEST_F(AdsTest, ASupplierWithoutAnSdkDeniesNothingAndFailsToStartWithAReason) {
    scene([&](eng::Scene& s) {
        ads = &rb::scenes::makeAdsObject(s, nullptr, rb::AdSettings::parse(adstest::kSettings));
    });
    EXPECT_TRUE(log.containsSubstring("no advertising SDK attached"));
    rb::ManagerAds::StartUpAds();
    // The missing SDK ends in the same error line as a throwing one, with the supplier's reason
    // after the line break.
    EXPECT_EQ(log.count(eng::LogLevel::Error,
                        "ManagerAds 未完成初始化错误\nAds (AdSdkStarter): no advertising SDK attached"),
              1);
}

TEST_F(AdsTest, UnusableSettingsKeepTheDenialAndSayWhyOnce) {
    rb::AdSettings broken = rb::AdSettings::parse("select = 2\n");
    // Parsing reports bad settings through ok() rather than by throwing. Without this check, a
    // parser that accepted the text would make the rest of the test meaningless.
    ASSERT_FALSE(broken.ok());
    open(broken);
    rb::ManagerAds::StartUpAds();
    // The single entry is the early denial. The start must stop before the second one, which would
    // lift it.
    EXPECT_EQ(sdk->calls, Calls{"deny"});
    EXPECT_EQ(log.count(eng::LogLevel::Error,
                        "Ads (AdSdkStarter): no advertising in this run: set 2 (select) is not given"),
              1);

    // A set chosen in the scene that the file does not give.
    sdk->calls.clear();
    open();
    // Set after open() and before the start, so the choice has to be read when the ads start, not
    // when the scene is built.
    starter().selectId = rb::AdIdChoice::OwnSecond;
    rb::ManagerAds::StartUpAds();
    EXPECT_EQ(sdk->calls, Calls{"deny"});
    EXPECT_TRUE(
        log.contains("Ads (AdSdkStarter): no advertising in this run: ID set 1 is not configured in "
                     "Config/ads.txt"));
}

TEST_F(AdsTest, TheGdprDialogIsAskedForOnlyInTheEuWithoutAConsentLevel) {
    struct Case {
        int location;
        rb::GdprLevel level;
        bool dialog;
    };
    // The first row is the only one that asks. The next two change just the level, the last two
    // just the location, so each condition is tried by itself.
    const Case cases[] = {
        {rb::AdSdk::kLocationInEu, rb::GdprLevel::Unset, true},
        {rb::AdSdk::kLocationInEu, rb::GdprLevel::Personalized, false},
        {rb::AdSdk::kLocationInEu, rb::GdprLevel::NonPersonalized, false},
        {rb::AdSdk::kLocationOutsideEu, rb::GdprLevel::Unset, false},
        {rb::AdSdk::kLocationUnknown, rb::GdprLevel::Unset, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "location " << c.location << " level " << static_cast<int>(c.level));
        // A new recorder per case keeps a dialog recorded in one row from being found in the next.
        sdk = std::make_shared<FakeSdk>();
        sdk->location = c.location;
        sdk->level = c.level;
        log.clear();
        open();
        rb::ManagerAds::StartUpAds();
        EXPECT_TRUE(log.contains("Developer callback didGetUserLocation(): " + std::to_string(c.location)));
        auto at = std::find(sdk->calls.begin(), sdk->calls.end(), "gdpr dialog");
        EXPECT_EQ(at != sdk->calls.end(), c.dialog);
        // The dialog comes from the location answer, before the SDK is initialised.
        if (c.dialog) {
            // Stepping back one is valid because open() has already recorded "deny", so the dialog
            // can't be the first call.
            EXPECT_EQ(*(at - 1), "location");
        }
    }
}

TEST_F(AdsTest, ALocationAnswerAfterTheAdsAreGoneOnlyWarns) {
    sdk->answerLocationAtOnce = false;
    sdk->location = rb::AdSdk::kLocationInEu;
    open();
    rb::ManagerAds::StartUpAds();
    ASSERT_TRUE(sdk->pendingLocation);
    // The frame after destroy() lets the removal finish before the held-back callback is called.
    // The EU code is used because it is the location that can lead to a dialog.
    ads->destroy();
    frame();
    sdk->pendingLocation(rb::AdSdk::kLocationInEu);
    EXPECT_EQ(log.count(eng::LogLevel::Warning, "This is Null."), 1);
    EXPECT_EQ(std::count(sdk->calls.begin(), sdk->calls.end(), "gdpr dialog"), 0);
}

TEST_F(AdsTest, EachBannerEventLogsItsLineAndALoadShowsTheBannerAtTheTop) {
    using Ev = eng::Event<const rb::AdBannerReport&> rb::AdBannerEvents::*;
    struct Case {
        // A pointer to member lets each row name the event to raise on `sdk->events`.
        Ev event;
        rb::AdBannerReport report;
        const char* line;
    };
    // The two `loadFailed` rows differ only in the error text. When it is empty, a single space is
    // left between the placement and the closing words.
    const Case cases[] = {
        {&rb::AdBannerEvents::loadFailed,
         {"b2b2b2b2b2b2b2", "code 3, no fill"},
         "Developer callback onAdLoadFail: b2b2b2b2b2b2b2 code 3, no fill 加载失败"},
        {&rb::AdBannerEvents::loadFailed,
         {"b2b2b2b2b2b2b2", ""},
         "Developer callback onAdLoadFail: b2b2b2b2b2b2b2 加载失败"},
        {&rb::AdBannerEvents::impression,
         {"b2b2b2b2b2b2b2", ""},
         "Developer callback onAdImpress: b2b2b2b2b2b2b2"},
        {&rb::AdBannerEvents::autoRefreshed,
         {"b2b2b2b2b2b2b2", ""},
         "Developer callback onAdAutoRefresh: b2b2b2b2b2b2b2"},
        {&rb::AdBannerEvents::autoRefreshFailed,
         {"b2b2b2b2b2b2b2", "timeout"},
         "Developer callback onAdAutoRefreshFail: b2b2b2b2b2b2b2 timeout"},
        {&rb::AdBannerEvents::clicked,
         {"b2b2b2b2b2b2b2", ""},
         "Developer callback onAdClick: b2b2b2b2b2b2b2"},
        {&rb::AdBannerEvents::closeTapped,
         {"b2b2b2b2b2b2b2", ""},
         "Developer callback onAdCloseButtonTapped: b2b2b2b2b2b2b2"},
    };
    open();
    rb::ManagerAds::StartUpAds();
    // A second start of the banner does not double its callbacks.
    banner().StartId(rb::AdSdkStarter::mPlacementId_banner_all, rb::AdSdkStarter::showingScenario);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        log.clear();
        (sdk->events.*c.event).raise(c.report);
        // Comparing the entire log catches a doubled subscription, which would give the same line
        // twice.
        EXPECT_EQ(log.texts(), std::vector<std::string>{c.line});
    }
    EXPECT_EQ(std::count(sdk->calls.begin(), sdk->calls.end(), "show top b2b2b2b2b2b2b2 c2c2c2c2c2c2c2"), 0);

    log.clear();
    // Kept out of the table because it writes three lines and also makes a call: only a finished
    // load leads to the banner being shown.
    sdk->events.loaded.raise({"b2b2b2b2b2b2b2", ""});
    EXPECT_EQ(log.texts(),
              (std::vector<std::string>{"Developer callback onAdLoad: b2b2b2b2b2b2b2",
                                        "<color=#0088AA>Developer is banner ready....</color>",
                                        "Developer checkAdStatus banner....{ready b2b2b2b2b2b2b2}"}));
    EXPECT_EQ(sdk->calls.back(), "show top b2b2b2b2b2b2b2 c2c2c2c2c2c2c2");
}

TEST_F(AdsTest, TheBannerLoadCarriesThePlatformsExtras) {
    engine.setScreenSize({1280, 720});
    open();
    rb::AdBannerExtras android, iphone;
    android.size = rb::AdBannerExtras::Size{1280, 100};
    android.sizeInPixels = true;
    iphone.size = rb::AdBannerExtras::Size{320, 50};
    iphone.adaptiveWidth = 320;
    iphone.adaptiveOrientation = rb::AdOrientation::Portrait;
    const std::pair<rb::AdPlatform, rb::AdBannerExtras> cases[] = {
        {rb::AdPlatform::Other, {}}, {rb::AdPlatform::Android, android}, {rb::AdPlatform::IPhone, iphone}};
    // This build is neither phone.
    EXPECT_EQ(banner().platform, rb::AdPlatform::Other);
    for (auto& [platform, extras] : cases) {
        SCOPED_TRACE(static_cast<int>(platform));
        banner().platform = platform;
        // Starts the banner directly, without the manager, so every entry in `loadExtras` belongs
        // to this loop and the first one is the `Other` platform's.
        banner().StartId("b1b1b1b1b1b1b1", "c1c1c1c1c1c1c1");
        ASSERT_FALSE(sdk->loadExtras.empty());
        EXPECT_EQ(sdk->loadExtras.back(), extras);
        EXPECT_EQ(sdk->calls.back(), "load b1b1b1b1b1b1b1");
    }
    EXPECT_TRUE(sdk->loadExtras.front().empty());
}

// The shipped stand-in, started as after consent: what it records, and the three ways a tester can set
// it: a house banner a frame after the request (default), failing loads, the EU location code.
TEST(OfflineAdSdk, TheStandInRecordsWhatItIsToldAndAnswersAsItsSettingsSay) {
    struct Case {
        const char* name;
        rb::OfflineAdSdk::Behaviour behaviour;
        bool banner;
        int gdprDialogs;
    };
    const Case cases[] = {
        {"default", {}, true, 0},
        {"failing loads", {true, rb::AdSdk::kLocationOutsideEu}, false, 0},
        {"in the EU", {false, rb::AdSdk::kLocationInEu}, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own engine. The failing case expects no reserved strip right after
        // the default case has reserved one, so the reservation must not outlast its engine.
        eng::Engine engine;
        engine.setScreenSize({1280, 720});
        eng::LogCapture log;
        auto offline = std::make_shared<rb::OfflineAdSdk>(c.behaviour);
        engine.openScene("Fixture", [&](eng::Scene& s) {
            rb::scenes::makeAdsObject(s, offline, rb::AdSettings::parse(adstest::kSettings));
        });
        EXPECT_EQ(offline->deniedCount(), 23u);
        EXPECT_FALSE(offline->record().initialised);

        rb::ManagerAds::StartUpAds();
        // Bound once and read again after the frame, where `bannerShows` must have risen to 1, so
        // it has to refer to the live record.
        const rb::OfflineAdSdk::Record& r = offline->record();
        // Blank entries don't count as denied: the list still holds 23 fields, yet the count falls
        // from 23 to 0.
        EXPECT_EQ(offline->deniedCount(), 0u);
        EXPECT_EQ(r.deniedFields.size(), 23u);
        EXPECT_TRUE(r.initialised);
        EXPECT_EQ(r.appId, "A2f2f2f2f2f2f2");
        EXPECT_EQ(r.appKeyLength, 32u);
        EXPECT_EQ(r.channel, "ch_test");
        EXPECT_EQ(r.subChannel, "sub.test");
        EXPECT_EQ(r.customData, (std::map<std::string, std::string>{{"entry", "yes"}}));
        EXPECT_TRUE(r.debugLog);
        EXPECT_EQ(r.bannerLoads, std::vector<std::string>{"b2b2b2b2b2b2b2"});
        EXPECT_TRUE(log.contains("Developer callback didGetUserLocation(): " +
                                 std::to_string(c.behaviour.locationCode)));
        EXPECT_EQ(r.gdprDialogs, c.gdprDialogs);
        EXPECT_EQ(log.containsSubstring("GDPR consent dialog asked for"), c.gdprDialogs > 0);
        // Nothing is answered within the request: the outcome comes a frame later.
        EXPECT_FALSE(log.containsSubstring("Developer callback onAdLoad"));
        EXPECT_EQ(offline->bannerStatus("b2b2b2b2b2b2b2"), "loading");
        // This one frame delivers the outcome. On success the load callback, the show and the
        // impression all happen within it.
        engine.frame(1.0f / 60);

        if (c.banner) {
            EXPECT_TRUE(log.contains("Developer callback onAdLoad: b2b2b2b2b2b2b2"));
            EXPECT_TRUE(log.contains("Developer checkAdStatus banner....ready (house banner)"));
            EXPECT_TRUE(log.contains("Developer callback onAdImpress: b2b2b2b2b2b2b2"));
            EXPECT_EQ(r.bannerShows, 1);
            ASSERT_TRUE(offline->bannerObject());
            EXPECT_FLOAT_EQ(eng::UISystem::reservedTop(), rb::OfflineAdSdk::stripPixels(720));
        } else {
            EXPECT_TRUE(log.contains("Developer callback onAdLoadFail: b2b2b2b2b2b2b2 " +
                                     std::string(rb::OfflineAdSdk::kLoadsRefused) + " 加载失败"));
            EXPECT_FALSE(log.containsSubstring("Developer is banner ready"));
            EXPECT_FALSE(offline->bannerObject());
            EXPECT_EQ(eng::UISystem::reservedTop(), 0.0f);
        }
        // Its debug line tells what it was told, without the key.
        EXPECT_TRUE(log.containsSubstring("OfflineAdSdk</color> app A2f2f2f2f2f2f2"));
        // The key is 32 characters long, so no line may hold 32 hex digits in a row.
        for (auto& l : log.texts()) EXPECT_FALSE(std::regex_search(l, std::regex("[0-9a-fA-F]{32}"))) << l;
    }
}

// The house banner's words come from whoever shows it: the built-in ones until then, those handed over
// before the banner shows are on it when it does, and a banner up is relabelled at once; a text handed
// over empty keeps the one it had.
TEST(OfflineAdSdk, TheHouseBannerShowsTheWordsItIsHanded) {
    eng::Engine engine;
    engine.setScreenSize({1280, 720});
    auto offline = std::make_shared<rb::OfflineAdSdk>();
    // Looks the banner up afresh on every call and returns a plain text if there is none, so a
    // missing banner fails the comparison instead of crashing.
    auto shown = [&] {
        eng::GameObject* b = offline->bannerObject();
        if (!b) return std::string("no banner");
        return b->find("Strip/Tag")->getComponent<eng::Text>()->text + " | " +
               b->find("Strip/Title")->getComponent<eng::Text>()->text;
    };
    EXPECT_EQ(offline->bannerTexts().tag, "广告");
    offline->setBannerTexts({"Ad", "Rolling Bits"});
    offline->loadBanner("p", {});
    // No ad object listens here, so the test waits out the load's frame and then shows the banner
    // itself.
    engine.frame(1.0f / 60);
    offline->showBannerAtTop("p", "");
    EXPECT_EQ(shown(), "Ad | Rolling Bits");
    offline->setBannerTexts({"广告", "滚动的比特"});
    EXPECT_EQ(shown(), "广告 | 滚动的比特");
    // Tag and title are handled separately: the empty tag keeps "广告" from the call before, while
    // the title changes.
    offline->setBannerTexts({"", "Rolling Bits"});
    EXPECT_EQ(shown(), "广告 | Rolling Bits");
}

}  // namespace
