#pragma once
// AdBanner: loads the top banner once the SDK is started and shows it when the SDK reports it loaded.
#include <memory>
#include <string>

#include "ads/AdSdk.h"
#include "eng/component.h"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace rb {

// The platforms whose banners take loading extras; everything else loads without.
enum class AdPlatform { Other, Android, IPhone };

// The platform this program was built for.
constexpr AdPlatform buildAdPlatform() {
#if defined(__ANDROID__)
    return AdPlatform::Android;
#elif defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE
    return AdPlatform::IPhone;
#else
    return AdPlatform::Other;
#endif
}

class AdBanner : public eng::Component {
    RB_COMPONENT(AdBanner)
public:
    static inline std::string mPlacementId_banner_all;
    static inline std::string showingScenario;

    std::shared_ptr<AdSdk> sdk;  // shared with the AdSdkStarter of this object
    // Picks the loading extras; tests set it to try the other platforms.
    AdPlatform platform = buildAdPlatform();

    void StartId(const std::string& bannerId, const std::string& showing);
    void loadBannerAd();
    void showBannerAd();
    // The extras of a load on `platform`.
    AdBannerExtras bannerExtras() const;

    void onAdLoad(const AdBannerReport& r);
    void onAdLoadFail(const AdBannerReport& r);
    void onAdImpress(const AdBannerReport& r);
    void onAdAutoRefresh(const AdBannerReport& r);
    void onAdAutoRefreshFail(const AdBannerReport& r);
    void onAdClick(const AdBannerReport& r);
    void onAdCloseButtonTapped(const AdBannerReport& r);
};

}  // namespace rb
