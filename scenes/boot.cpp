// The boot scene: the permanent boot object with its services and their audio sources, the ad hookup,
// and the privacy consent dialog asked of a new player before the menu opens.
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "ads/AdBanner.h"
#include "ads/AdSdkStarter.h"
#include "ads/AdSettings.h"
#include "ads/ManagerAds.h"
#include "ads/OfflineAdSdk.h"
#include "boot/AdBannerTexts.h"
#include "boot/PrivacyTexts.h"
#include "eng/audio/audio_source.h"
#include "eng/game_object.h"
#include "eng/render.h"
#include "eng/ui/ui.h"
#include "present/AudioManager.h"
#include "present/GameClips.h"
#include "present/Language.h"
#include "present/PlayerSettings.h"
#include "present/TextManager.h"
#include "progress/Mission.h"
#include "progress/SaveLoad.h"
#include "progress/UserManager.h"
#include "scenes.h"
#include "shell/Manager.h"
#include "ui_kit.h"

namespace rb::scenes {

namespace {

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
    // Wide: a phone held sideways has the room across, not up.
    auto& box = makePanel(dialog, "Box", {0, 0}, {1800, 1040}, palette::kPanel);
    auto& texts = dialog.addComponent<PrivacyTexts>();
    texts.table = &dialog.addComponent<TextManager>();
    texts.chosenFace = palette::kButton;
    texts.otherFace = palette::kQuiet;
    texts.title = &makeLabel(box, "Title", {-330, 425}, {900, 130}, "", 56);
    auto& named = dialog.addComponent<eng::AccessiblePanel>();
    named.title = texts.title;
    named.modal = true;
    auto& body = makeLabel(box, "Body", {0, 10}, {1700, 640}, "", kMinText);
    body.alignment = eng::TextAlign::UpperLeft;
    texts.body = &body;
    // At the large text size the box takes the whole screen and the notice all the width between the
    // title and the answers: its lines wrap at the same width and take the height they grow by.
    auto rectOf = [](eng::GameObject& go) -> eng::RectTransform& {
        return *go.getComponent<eng::RectTransform>();
    };
    rectOf(box).largeTextResize = {100, 30};
    rectOf(body.gameObject()).largeTextResize = {-215, -144};
    // The answers and the languages apart by what they grow at the large text size, and a little more.
    auto& sure = makeButton(box, "Sure", {335, -415}, kButtonSize);
    texts.sure = &labelOf(sure);
    rectOf(sure.gameObject()).largeTextShift = {20, 0};
    auto& cancel = makeButton(box, "Cancel", {-335, -415}, kButtonSize, palette::kQuiet);
    texts.cancel = &labelOf(cancel);
    rectOf(cancel.gameObject()).largeTextShift = {-20, 0};
    // The language switch beside the title, before the player has read a word: each language in its
    // own script, labelled by the dialog when it starts.
    auto& languages = makeRect(box, "Languages", {620, 425}, {460, kMinTarget});
    for (std::size_t i = 0; i < std::size(kLanguages); ++i) {
        auto& b = makeButton(languages, "Language" + std::to_string(i), {-130 + 260 * float(i), 0},
                             {200, kMinTarget}, palette::kQuiet);
        labelOf(b).fontSize = kMinText;
        rectOf(b.gameObject()).largeTextShift = {i == 0 ? -20.0f : 20.0f, 0};
        texts.languageBtn.emplace_back(&b);
    }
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
