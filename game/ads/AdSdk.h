#pragma once
// AdSdk: everything the game asks of an advertising SDK, in our own words. The ad components talk to
// the SDK only through this seam; the build ships OfflineAdSdk, tests plug in recording fakes.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "eng/event.h"

namespace rb {

// What the SDK says about a banner: its placement and, for a failure, the reason.
struct AdBannerReport {
    std::string placementId;
    std::string error;
};

// The banner's events. Subscribing is the listener registration; the game's event rules hold, and a
// destroyed receiver is dropped, so a callback never reaches a component that is gone.
struct AdBannerEvents {
    eng::Event<const AdBannerReport&> loaded;
    eng::Event<const AdBannerReport&> loadFailed;
    eng::Event<const AdBannerReport&> impression;
    eng::Event<const AdBannerReport&> autoRefreshed;
    eng::Event<const AdBannerReport&> autoRefreshFailed;
    eng::Event<const AdBannerReport&> clicked;
    eng::Event<const AdBannerReport&> closeTapped;
};

enum class AdOrientation { Portrait, Landscape };

// Extras of a banner load. Nothing set means no extras.
struct AdBannerExtras {
    struct Size {
        int width = 0;
        int height = 0;
        bool operator==(const Size&) const = default;
    };
    std::optional<Size> size;
    bool sizeInPixels = false;  // the size is in device pixels rather than points
    std::optional<int> adaptiveWidth;
    std::optional<AdOrientation> adaptiveOrientation;

    bool empty() const { return !size && !sizeInPixels && !adaptiveWidth && !adaptiveOrientation; }
    bool operator==(const AdBannerExtras&) const = default;
};

// The player's GDPR consent level as the SDK holds it.
enum class GdprLevel { Unset, Personalized, NonPersonalized };

class AdSdk {
public:
    // Location codes handed to the location listener.
    static constexpr int kLocationUnknown = 0;
    static constexpr int kLocationInEu = 1;
    static constexpr int kLocationOutsideEu = 2;

    using LocationListener = std::function<void(int locationCode)>;

    virtual ~AdSdk() = default;

    // Replaces the list of device-data field keys the SDK must not upload. An empty name denies
    // nothing, so a list of empty names lifts an earlier denial.
    virtual void denyDeviceData(const std::vector<std::string>& fieldKeys) = 0;
    virtual void setCustomData(const std::map<std::string, std::string>& data) = 0;
    virtual void setChannel(const std::string& label) = 0;
    virtual void setSubChannel(const std::string& label) = 0;
    virtual void setDebugLog(bool on) = 0;
    // The listener is called back once with a location code, possibly before this returns.
    virtual void requestUserLocation(LocationListener listener) = 0;
    virtual void initialise(const std::string& appId, const std::string& appKey) = 0;

    virtual GdprLevel gdprConsentLevel() const = 0;
    virtual void showGdprDialog() = 0;

    virtual AdBannerEvents& bannerEvents() = 0;
    // The outcome arrives as a banner event, possibly before this returns.
    virtual void loadBanner(const std::string& placementId, const AdBannerExtras& extras) = 0;
    // A human-readable status of the placement, for the log.
    virtual std::string bannerStatus(const std::string& placementId) const = 0;
    virtual void showBannerAtTop(const std::string& placementId, const std::string& scenario) = 0;
};

}  // namespace rb
