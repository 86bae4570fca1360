#include "ads/OfflineAdSdk.h"

#include <algorithm>

#include "eng/log.h"

namespace rb {

std::size_t OfflineAdSdk::deniedCount() const {
    return static_cast<std::size_t>(std::count_if(record_.deniedFields.begin(), record_.deniedFields.end(),
                                                  [](const std::string& f) { return !f.empty(); }));
}

void OfflineAdSdk::denyDeviceData(const std::vector<std::string>& fieldKeys) {
    record_.deniedFields = fieldKeys;
}

void OfflineAdSdk::setCustomData(const std::map<std::string, std::string>& data) {
    record_.customData = data;
}

void OfflineAdSdk::setChannel(const std::string& label) {
    record_.channel = label;
}

void OfflineAdSdk::setSubChannel(const std::string& label) {
    record_.subChannel = label;
}

void OfflineAdSdk::setDebugLog(bool on) {
    record_.debugLog = on;
}

void OfflineAdSdk::requestUserLocation(LocationListener listener) {
    ++record_.locationRequests;
    // Nothing to ask; outside the European Union means no GDPR dialog is due.
    if (listener) listener(kLocationOutsideEu);
}

void OfflineAdSdk::initialise(const std::string& appId, const std::string& appKey) {
    record_.appId = appId;
    record_.appKeyLength = appKey.size();
    record_.initialised = true;
    if (record_.debugLog)
        eng::Log::info("<color=#888888>OfflineAdSdk</color> app " + appId + ", channel " + record_.channel +
                       "/" + record_.subChannel + ", " + std::to_string(deniedCount()) +
                       " device-data fields denied: " + kNoNetwork + ", nothing leaves the machine.");
}

void OfflineAdSdk::showGdprDialog() {
    ++record_.gdprDialogs;
}

void OfflineAdSdk::loadBanner(const std::string& placementId, const AdBannerExtras&) {
    record_.bannerLoads.push_back(placementId);
    events_.loadFailed.raise(AdBannerReport{placementId, kNoNetwork});
}

std::string OfflineAdSdk::bannerStatus(const std::string&) const {
    return std::string("not loaded (") + kNoNetwork + ")";
}

void OfflineAdSdk::showBannerAtTop(const std::string&, const std::string&) {
    // Never reached in practice: no load succeeds. There is nothing to show.
    ++record_.bannerShows;
}

}  // namespace rb
