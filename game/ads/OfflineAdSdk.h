#pragma once
// OfflineAdSdk: the advertising SDK this build ships with. There is no ad network behind it: it
// remembers what the game told it, answers the location question with a configured code, and fills the
// banner placement with its own house banner (an ad tag and the game's title on a coloured strip, in
// the words it is given), reported loaded one frame after the request, the way a real SDK calls back
// from a later frame. Shown, the banner reserves its strip at the top of the screen, so the interface
// lays out below it, and stays across scenes. Nothing leaves the machine. A tester can make every load
// fail instead (Behaviour).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdSdk.h"
#include "eng/object.h"

namespace eng {
class GameObject;
}

namespace rb {

class OfflineAdHost;

class OfflineAdSdk : public AdSdk, public std::enable_shared_from_this<OfflineAdSdk> {
public:
    static constexpr const char* kNoNetwork = "no ad network in this build";
    static constexpr const char* kLoadsRefused = "no fill: standIn.bannerLoads = fail";

    // The house banner's words. The stand-in knows no languages: whoever shows the banner hands it the
    // words in the player's language. Until then it shows these; a text handed over empty keeps the one
    // it had.
    struct BannerTexts {
        std::string tag = "广告";
        std::string title = "滚动的比特  Rolling Bits";
    };

    // How the stand-in answers; settings of assets/Config/ads.txt.
    struct Behaviour {
        bool failLoads = false;
        int locationCode = kLocationOutsideEu;
    };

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

    OfflineAdSdk() = default;
    explicit OfflineAdSdk(Behaviour behaviour) : behaviour_(behaviour) {}

    const Record& record() const { return record_; }
    const Behaviour& behaviour() const { return behaviour_; }
    // Denied entries that name a field (empty names deny nothing).
    std::size_t deniedCount() const;
    // The height of the banner strip on a screen this high, in pixels: 100 on a 1080 high screen, and
    // never under a finger's 44 window units (CSS px in a page), since the strip is a button too.
    static float stripPixels(float screenHeight, float pixelsPerUnit = 1);
    // The house banner's object while it shows, else null.
    eng::GameObject* bannerObject() const;
    const BannerTexts& bannerTexts() const { return texts_; }
    // Takes the words for the banner; one that shows is relabelled at once.
    void setBannerTexts(const BannerTexts& texts);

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
    friend class OfflineAdHost;
    enum class Fill { None, Loading, Loaded, Failed };
    // The object that gives the stand-in its frames and carries the banner; made on first need.
    OfflineAdHost* host();
    // Called by the host from the first frame after a request.
    void deliver(const std::string& placementId);

    Behaviour behaviour_;
    BannerTexts texts_;
    Record record_;
    AdBannerEvents events_;
    std::map<std::string, Fill> fill_;
    eng::Ref<OfflineAdHost> host_;
};

}  // namespace rb
