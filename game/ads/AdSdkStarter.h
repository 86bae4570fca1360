#pragma once
// AdSdkStarter: the ad supplier. Keeps device data from the advertising SDK until consent, then
// configures and starts the SDK and hands the banner its placement.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "ads/AdSdk.h"
#include "ads/AdSettings.h"
#include "ads/IAdSupply.h"
#include "eng/component.h"

namespace rb {

// Which configured ID set to use.
enum class AdIdChoice : std::uint8_t { Own = 0, OwnSecond = 1, Test = 2, TestSecond = 3 };

class AdSdkStarter : public eng::Component, public IAdSupply {
    RB_COMPONENT(AdSdkStarter)
public:
    // The SDK's own keys of the device data it may not upload before consent, in its order.
    static constexpr std::array<const char*, 23> kDeviceDataFields = {
        "os_vn",      "os_vc", "package_name", "app_vn",   "app_vc", "brand",  "model",        "screen",
        "mnc",        "mcc",   "language",     "timezone", "ua",     "orient", "network_type", "it_src",
        "android_id", "gaid",  "mac",          "imei",     "oaid",   "idfa",   "idfv"};

    AdIdChoice selectId = AdIdChoice::Own;
    AdSettings settings;         // the build's ID sets and labels
    std::shared_ptr<AdSdk> sdk;  // shared with the AdBanner of this object

    // The set in use, copied from settings by StartId.
    static inline std::string appId;
    static inline std::string appKey;
    static inline std::string mPlacementId_banner_all;
    static inline std::string showingScenario;

    void CloseSDK() override;
    // Throws when no SDK is attached. Unusable settings: one error line, the denial stays, no ads.
    void StartAd() override;
    void OpenSdk();
    void StartId();
    void StartSdk();
    // The location listener: asks for the GDPR dialog when the player is in the EU and has no level yet.
    void DidGetUserLocation(int locationCode);

private:
    std::string prefix() const;
};

}  // namespace rb
