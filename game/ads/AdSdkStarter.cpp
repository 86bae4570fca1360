/*
 * Denies the SDK the device data until ads may start, then configures and initialises it and
 * passes the banner its placement. CloseSDK sets the denial; StartAd checks the chosen ID set,
 * lifts the denial and runs StartId, which copies the ids into the statics, calls StartSdk and
 * only then starts the banner. The player's location arrives through a callback and can lead to
 * the consent dialog.
 */
#include "ads/AdSdkStarter.h"

#include <stdexcept>
#include <vector>

#include "ads/AdBanner.h"
#include "eng/engine.h"
#include "eng/game_object.h"
#include "eng/log.h"

namespace rb {

std::string AdSdkStarter::prefix() const {
    return "<color=#0088AA>" + displayString() + "</color> ";
}

void AdSdkStarter::CloseSDK() {
    eng::Log::info(prefix() + "关闭权限");
    // Runs from ManagerAds' early start-up, outside any guard: report, never throw.
    if (!sdk) {
        eng::Log::error(displayString() + ": no advertising SDK attached; nothing to deny.");
        return;
    }
    sdk->denyDeviceData(std::vector<std::string>(kDeviceDataFields.begin(), kDeviceDataFields.end()));
}

void AdSdkStarter::StartAd() {
    if (!sdk) throw std::runtime_error(displayString() + ": no advertising SDK attached");
    // Checked before anything is lifted: without usable ids the SDK keeps its denial.
    const auto chosen = static_cast<std::size_t>(selectId);
    // Stays empty while the settings are usable. The range check comes before sets is indexed, and
    // selectId picks the set, so OwnSecond means sets[1].
    std::string why;
    if (!settings.ok())
        why = settings.error;
    else if (chosen >= settings.sets.size() || !settings.sets[chosen].complete())
        why = "ID set " + std::to_string(chosen) + " is not configured in " + AdSettings::kPath;
    if (!why.empty()) {
        eng::Log::error(displayString() + ": no advertising in this run: " + why);
        return;
    }
    eng::engine().dontDestroyOnLoad(gameObject());
    OpenSdk();
    StartId();
}

void AdSdkStarter::OpenSdk() {
    eng::Log::info(prefix() + "打开权限");
    sdk->denyDeviceData(std::vector<std::string>(kDeviceDataFields.size()));
}

void AdSdkStarter::StartId() {
    // at throws when selectId is out of range; StartAd has ruled that out before it calls.
    const AdIds& ids = settings.sets.at(static_cast<std::size_t>(selectId));
    appId = ids.appId;
    appKey = ids.appKey;
    mPlacementId_banner_all = ids.placementId;
    showingScenario = ids.scenario;
    StartSdk();
    if (auto* banner = gameObject().getComponent<AdBanner>())
        banner->StartId(mPlacementId_banner_all, showingScenario);
    else
        eng::Log::warning(displayString() + ": no AdBanner on this object; the SDK runs without a banner.");
}

void AdSdkStarter::StartSdk() {
    sdk->setCustomData({{settings.customKey, settings.customValue}});
    sdk->setChannel(settings.channel);
    sdk->setSubChannel(settings.subChannel);
    sdk->setDebugLog(true);
    // The SDK may call back at any time; by then this object may be gone.
    eng::Ref<AdSdkStarter> self(this);
    // The listener may be called before this returns, so DidGetUserLocation can run ahead of
    // initialise.
    sdk->requestUserLocation([self](int code) {
        if (!self) {
            eng::Log::thisIsNull();
            return;
        }
        self->DidGetUserLocation(code);
    });
    sdk->initialise(appId, appKey);
}

void AdSdkStarter::DidGetUserLocation(int locationCode) {
    eng::Log::info("Developer callback didGetUserLocation(): " + std::to_string(locationCode));
    // A level that is already set, personalised or not, keeps the dialog away.
    if (sdk && locationCode == AdSdk::kLocationInEu && sdk->gdprConsentLevel() == GdprLevel::Unset)
        sdk->showGdprDialog();
}

}  // namespace rb
