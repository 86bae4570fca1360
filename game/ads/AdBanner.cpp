/*
 * Loads one banner through the SDK interface and shows it when a loaded report arrives. StartId
 * stores the placement and scenario in statics, which loadBannerAd and showBannerAd read later, so
 * it has to run first. Loading registers the handlers and picks the extras by platform; from there
 * the SDK's events drive the banner, and apart from the loaded one they are only logged.
 */
#include "ads/AdBanner.h"

#include <cmath>

#include "eng/input.h"
#include "eng/log.h"

namespace rb {

namespace {

using Handler = void (AdBanner::*)(const AdBannerReport&);

// A second load must not double every callback: each handler stands in its event once.
void listen(eng::Event<const AdBannerReport&>& e, AdBanner* banner, Handler h) {
    e.unsubscribe(banner, h);
    e.subscribe(banner, h);
}

void callback(const char* handler, const AdBannerReport& r, const char* tail = "") {
    std::string line = std::string("Developer callback ") + handler + ": " + r.placementId;
    if (!r.error.empty()) line += " " + r.error;
    eng::Log::info(line + tail);
}

}  // namespace

void AdBanner::StartId(const std::string& bannerId, const std::string& showing) {
    eng::Log::info("<color=#0088AA>初始化 Banner</color>");
    mPlacementId_banner_all = bannerId;
    showingScenario = showing;
    loadBannerAd();
}

AdBannerExtras AdBanner::bannerExtras() const {
    AdBannerExtras x;
    switch (platform) {
        case AdPlatform::Android:
            // Spans the full screen width: 1079.6 is rounded to 1080 and asks for 1080 by 100
            // device pixels.
            x.size = {static_cast<int>(std::lround(eng::Input::screenSize().x)), 100};
            x.sizeInPixels = true;
            break;
        case AdPlatform::IPhone:
            x.size = {320, 50};
            x.sizeInPixels = false;
            x.adaptiveWidth = 320;
            x.adaptiveOrientation = AdOrientation::Portrait;
            break;
        case AdPlatform::Other:
            // Leaves the extras empty, so the load goes out without any.
            break;
    }
    return x;
}

void AdBanner::loadBannerAd() {
    if (!sdk) {
        eng::Log::error(displayString() + ": no advertising SDK attached; no banner.");
        return;
    }
    AdBannerEvents& ev = sdk->bannerEvents();
    // The handlers go in before loadBanner because the outcome may arrive before that call
    // returns; registered later, they would miss a quick loaded report and the banner would not be
    // shown.
    listen(ev.loaded, this, &AdBanner::onAdLoad);
    listen(ev.loadFailed, this, &AdBanner::onAdLoadFail);
    listen(ev.impression, this, &AdBanner::onAdImpress);
    listen(ev.autoRefreshed, this, &AdBanner::onAdAutoRefresh);
    listen(ev.autoRefreshFailed, this, &AdBanner::onAdAutoRefreshFail);
    listen(ev.clicked, this, &AdBanner::onAdClick);
    listen(ev.closeTapped, this, &AdBanner::onAdCloseButtonTapped);
    sdk->loadBanner(mPlacementId_banner_all, bannerExtras());
}

void AdBanner::showBannerAd() {
    eng::Log::info("<color=#0088AA>Developer is banner ready....</color>");
    if (!sdk) return;
    eng::Log::info("Developer checkAdStatus banner...." + sdk->bannerStatus(mPlacementId_banner_all));
    sdk->showBannerAtTop(mPlacementId_banner_all, showingScenario);
}

void AdBanner::onAdLoad(const AdBannerReport& r) {
    callback("onAdLoad", r);
    // Runs for each loaded report. The placement in the report is only logged; the one shown is
    // the stored one.
    showBannerAd();
}

void AdBanner::onAdLoadFail(const AdBannerReport& r) {
    // A failed load ends here; nothing is requested again.
    callback("onAdLoadFail", r, " 加载失败");
}
void AdBanner::onAdImpress(const AdBannerReport& r) {
    callback("onAdImpress", r);
}
void AdBanner::onAdAutoRefresh(const AdBannerReport& r) {
    callback("onAdAutoRefresh", r);
}
void AdBanner::onAdAutoRefreshFail(const AdBannerReport& r) {
    callback("onAdAutoRefreshFail", r);
}
void AdBanner::onAdClick(const AdBannerReport& r) {
    callback("onAdClick", r);
}
void AdBanner::onAdCloseButtonTapped(const AdBannerReport& r) {
    callback("onAdCloseButtonTapped", r);
}

}  // namespace rb
