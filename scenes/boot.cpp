// The boot scene: the permanent boot object with its services and their audio sources, the ad hookup,
// and the privacy consent dialog asked of a new player before the menu opens.
#include <memory>
#include <string>
#include <utility>

#include "ads/AdBanner.h"
#include "ads/AdSdkStarter.h"
#include "ads/AdSettings.h"
#include "ads/ManagerAds.h"
#include "ads/OfflineAdSdk.h"
#include "boot/AdBannerTexts.h"
#include "eng/audio/audio_source.h"
#include "eng/game_object.h"
#include "eng/render.h"
#include "eng/ui/ui.h"
#include "progress/SaveLoad.h"
#include "progress/UserManager.h"
#include "present/AudioManager.h"
#include "present/GameClips.h"
#include "present/ILocalized.h"
#include "present/PlayerSettings.h"
#include "present/TextManager.h"
#include "scenes.h"
#include "shell/Manager.h"
#include "progress/Mission.h"
#include "ui_kit.h"

namespace rb::scenes {

namespace {

// Kept in the scene rather than the text table: the notice must read right even if the table is lost.
struct PrivacyWording {
    const char* title;
    const char* body;
    const char* sure;
    const char* cancel;
};
constexpr PrivacyWording kPrivacyChinese{
    "隐私说明",
    "欢迎来到《滚动的比特》！\n"
    "游戏只在这台设备上保存一个存档文件 game.data（在你的用户数据目录里），记录：你上次玩的关卡、"
    "玩到的最高关卡、一个随机生成的安装编号、存档创建的时间，以及你在这里的选择。存档不会被上传。\n"
    "只有在你点“同意”以后，游戏才会启动顶部的广告横幅；广告服务可能会读取设备信息（例如机型、系统版本、"
    "网络类型）来投放广告。\n"
    "点“不同意”会退出游戏，下次打开时会再问你一次。",
    "同意",
    "不同意",
};
constexpr PrivacyWording kPrivacyEnglish{
    "Your Privacy",
    "Welcome to Rolling Bits!\n"
    "The game keeps one save file, game.data, on this device only (in your user data folder). It holds the "
    "level you played last, the highest level you reached, a random install number, when the save was "
    "made, and your choice here. The save is never uploaded.\n"
    "Only after you tap \"I Agree\" does the game start the ad banner at the top; the ad service may read "
    "device details (such as the model, system version and network type) to show ads.\n"
    "\"No Thanks\" closes the game, and it will ask you again next time.",
    "I Agree",
    "No Thanks",
};

// The dialog's texts in the player's language, chosen when the dialog first shows (the settings have
// been read by then).
class PrivacyTexts : public eng::Component, public ILocalized {
    RB_COMPONENT(PrivacyTexts)
public:
    eng::Ref<eng::Text> title, body, sure, cancel;

    void start() override { ReloadTexts(); }
    void ReloadTexts() override {
        const PrivacyWording& w =
            TextManager::CurrentLanguage() == Language::English ? kPrivacyEnglish : kPrivacyChinese;
        for (auto [label, text] :
             {std::pair{&title, w.title}, {&body, w.body}, {&sure, w.sure}, {&cancel, w.cancel}})
            if (*label) (*label)->text = text;
    }
};

eng::AudioSource& source(eng::GameObject& parent, const std::string& name, eng::ClipPtr c = nullptr,
                         bool loop = false) {
    auto& s = parent.createChild(name).addComponent<eng::AudioSource>();
    s.setClip(std::move(c));
    s.setLoop(loop);
    return s;
}

void addAudio(eng::GameObject& boot) {
    auto& audio = boot.addComponent<AudioManager>();
    GameClips clips = loadGameClips();
    // The order the editor set-up reads: run noise, UI, level, animation, music, then the rolling balls.
    source(boot, "BackRunNoise", clips.runNoise, true);
    source(boot, "UISource");
    source(boot, "LevelSource");
    source(boot, "AnimSource");
    source(boot, "MusicSource", nullptr, true);
    for (int i = 0; i < 4; ++i) source(boot, "BallMove" + std::to_string(i), clips.ballMove, true);
    audio.editorSetup();
    // Assigned by hand, after the set-up, so it is not taken for a rolling-ball source.
    audio.typeWriterSource = &source(boot, "TypeWriter", clips.typeWriter, true);
    audio.uiClips = std::move(clips.uiClips);
    audio.levelClips = std::move(clips.levelClips);
    audio.animSound = std::move(clips.animSound);
}

void addPrivacyDialog(eng::Scene& scene, Manager& manager) {
    auto& canvas = makeCanvas(scene, "PrivacyCanvas", 100);
    auto& dialog = makeFill(canvas, "PrivacyDialog");
    dialog.addComponent<eng::Image>().color = palette::kShade;
    auto& box = makePanel(dialog, "Box", {0, 0}, {1280, 900}, palette::kPanel);
    auto& texts = dialog.addComponent<PrivacyTexts>();
    texts.title = &makeLabel(box, "Title", {0, 385}, {1180, 90}, "", 56);
    auto& body = makeLabel(box, "Body", {0, 40}, {1160, 560}, "", 34);
    body.alignment = eng::TextAlign::UpperLeft;
    texts.body = &body;
    auto& sure = makeButton(box, "Sure", {300, -340}, kButtonSize);
    texts.sure = &labelOf(sure);
    auto& cancel = makeButton(box, "Cancel", {-300, -340}, kButtonSize, palette::kQuiet);
    texts.cancel = &labelOf(cancel);
    // Shown only by the consent gate, and only to a player who has not accepted yet.
    dialog.setActive(false);
    manager.privacyObj = &dialog;
    manager.privacySure = &sure;
    manager.privacyCancel = &cancel;
}

}  // namespace

Manager& makeBootObject(eng::Scene& scene) {
    auto& boot = scene.createObject("Manager");
    auto& manager = boot.addComponent<Manager>();
    boot.addComponent<Mission>();
    boot.addComponent<SaveLoad>();
    boot.addComponent<UserManager>().buildSet = BuildSet::Standard;
    addAudio(boot);
    boot.addComponent<PlayerSettings>();
    return manager;
}

eng::GameObject& makeAdsObject(eng::Scene& scene, std::shared_ptr<AdSdk> sdk, const AdSettings& settings) {
    auto& ads = scene.createObject("Ads");
    ads.addComponent<ManagerAds>();
    auto& starter = ads.addComponent<AdSdkStarter>();
    starter.settings = settings;
    starter.selectId = static_cast<AdIdChoice>(settings.select);
    starter.sdk = sdk;
    ads.addComponent<AdBanner>().sdk = std::move(sdk);
    return ads;
}

void buildBoot(eng::Scene& scene) {
    Manager& manager = makeBootObject(scene);
    // This build has no ad network: the offline SDK shows its own house banner, nothing leaves the machine.
    AdSettings settings = AdSettings::load();
    OfflineAdSdk::Behaviour standIn{settings.standInFailsLoads, settings.standInLocationCode};
    auto offline = std::make_shared<OfflineAdSdk>(standIn);
    eng::GameObject& ads = makeAdsObject(scene, offline, settings);
    auto& bannerTexts = ads.addComponent<AdBannerTexts>();
    bannerTexts.table = &ads.addComponent<TextManager>();
    bannerTexts.sdk = std::move(offline);

    auto& cam = scene.createObject("Camera").addComponent<eng::Camera>();
    cam.background = palette::kBackdrop;
    addPrivacyDialog(scene, manager);
}

void buildNull(eng::Scene&) {}

}  // namespace rb::scenes
