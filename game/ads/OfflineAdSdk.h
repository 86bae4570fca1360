#pragma once
// OfflineAdSdk: the advertising SDK this build ships with. There is no ad network behind it: it only
// remembers what the game told it, says every player is outside the European Union, and fails every
// banner load, so no banner is ever shown and nothing leaves the machine.
#include <map>
#include <string>
#include <vector>

#include "ads/AdSdk.h"

namespace rb {

class OfflineAdSdk : public AdSdk {
public:
    static constexpr const char* kNoNetwork = "no ad network in this build";

    // What the game told it, for tests and the debug line. The app key itself is not kept.
    struct Record {
        std::vector<std::string> deniedFields;  // the last denial list, as given
        std::map<std::string, std::string> customData;
        std::string channel, subChannel;
        bool debugLog = false;
        int locationRequests = 0;
        std::string appId;
        std::size_t appKeyLength = 0;
        bool initialised = false;
        int gdprDialogs = 0;
        std::vector<std::string> bannerLoads;  // placement ids, in order
        int bannerShows = 0;
    };
    const Record& record() const { return record_; }
    // Denied entries that name a field (empty names deny nothing).
    std::size_t deniedCount() const;

    void denyDeviceData(const std::vector<std::string>& fieldKeys) override;
    void setCustomData(const std::map<std::string, std::string>& data) override;
    void setChannel(const std::string& label) override;
    void setSubChannel(const std::string& label) override;
    void setDebugLog(bool on) override;
    void requestUserLocation(LocationListener listener) override;
    void initialise(const std::string& appId, const std::string& appKey) override;
    GdprLevel gdprConsentLevel() const override { return GdprLevel::Unset; }
    void showGdprDialog() override;
    AdBannerEvents& bannerEvents() override { return events_; }
    void loadBanner(const std::string& placementId, const AdBannerExtras& extras) override;
    std::string bannerStatus(const std::string& placementId) const override;
    void showBannerAtTop(const std::string& placementId, const std::string& scenario) override;

private:
    Record record_;
    AdBannerEvents events_;
};

}  // namespace rb
