// The offline stand-in SDK. Sections: what it records - the location answer - banner loading (the
// host object gives it frames) - the house banner and its strip.
#include "ads/OfflineAdSdk.h"

#include <algorithm>
#include <cmath>

#include "eng/component.h"
#include "eng/engine.h"
#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/ui/ui.h"

namespace rb {

// Lives in the persistent scene from the first banner request: delivers load outcomes from the next
// frame on and, once the banner shows, keeps its strip as high as the screen wants.
class OfflineAdHost : public eng::Component {
    RB_COMPONENT(OfflineAdHost)
public:
    // A load request waiting for its answer, with the number of the frame in which it was made.
    struct Pending {
        std::string placementId;
        unsigned long long frame;
    };
    // Weak, so the persistent host does not keep the SDK alive; once the SDK is gone, due requests
    // are dropped and taps do nothing.
    std::weak_ptr<OfflineAdSdk> sdk;
    std::vector<Pending> pending;
    eng::Ref<eng::GameObject> banner;
    eng::Ref<eng::RectTransform> strip;
    eng::Ref<eng::Text> tag, title;

    void update() override {
        if (!pending.empty()) {
            const auto now = eng::engine().frameCount();
            // Due requests are moved out of pending before delivery. Deliver raises events, and a
            // handler that calls loadBanner appends to pending, which would invalidate a loop
            // running over it.
            std::vector<Pending> due;
            std::erase_if(pending, [&](const Pending& p) {
                // A request made in frame 10 stays queued for the rest of frame 10 and is due from
                // frame 11.
                if (p.frame >= now) return false;
                due.push_back(p);
                return true;
            });
            if (auto s = sdk.lock())
                for (auto& p : due) s->deliver(p.placementId);
            // Tested after delivery, so requests added by the event handlers count as well.
            if (!pending.empty()) eng::engine().stayAwake();  // delivered by frame count
        }
        // Repeated each frame because the screen size or the pixel scale can change while the
        // banner shows.
        if (strip) fitStrip();
    }

    void onDestroy() override {
        if (banner) eng::UISystem::setReservedTop(0);
    }

    // Works in two units: the reserved top is set in screen pixels, the strip's height in canvas
    // units. At 150 pixels and a scale factor of 1.5 the strip gets 100 units. Both are written
    // only when they differ, so an unchanged screen causes no writes.
    void fitStrip() {
        const float px =
            OfflineAdSdk::stripPixels(eng::engine().screenSize().y, eng::engine().pixelsPerWindowUnit());
        eng::Canvas* canvas = strip->canvas();
        const float units = canvas ? px / canvas->scaleFactor() : px;
        if (strip->sizeDelta.y != units) strip->sizeDelta.y = units;
        if (eng::UISystem::reservedTop() != px) eng::UISystem::setReservedTop(px);
    }

    // Does nothing before the banner exists; showBanner is given the current words when it builds
    // the labels.
    void relabel(const OfflineAdSdk::BannerTexts& texts) {
        if (tag) tag->text = texts.tag;
        if (title) title->text = texts.title;
    }

    // Builds the banner once. While it exists, further calls return at once, so the first
    // placement stays the one that clicks report.
    void showBanner(const std::string& placementId, const OfflineAdSdk::BannerTexts& texts) {
        if (banner) return;
        auto& root = gameObject().createChild("HouseBanner");
        auto& canvas = root.addComponent<eng::Canvas>();
        canvas.referenceResolution = {1920, 1080};
        canvas.overReservedTop = true;
        canvas.sortingOrder = 5000;  // over every scene's interface, under developer overlays
        auto& stripObj = root.createChild("Strip");
        auto& rt = stripObj.addComponent<eng::RectTransform>();
        // Both anchors lie on the top edge, from the left side to the right, and the pivot is the
        // strip's own top, so a change of height moves only the lower edge.
        rt.anchorMin = {0, 1};
        rt.anchorMax = {1, 1};
        rt.pivot = {0.5f, 1};
        // Zero adds nothing to the anchored width; the height of 100 holds only until fitStrip
        // runs at the end of this method.
        rt.sizeDelta = {0, 100};
        stripObj.addComponent<eng::Image>().color = {0.16f, 0.42f, 0.78f, 1};
        // A tap on the banner is the ad's click.
        auto& click = stripObj.addComponent<eng::Button>();
        click.onClick.subscribe(this, &OfflineAdHost::clicked);
        clickPlacement = placementId;

        // Adds a text child to the strip and returns its component, which the host keeps so that
        // relabel can change the words later.
        auto label = [&](const char* name, const std::string& text, eng::Vec2 aMin, eng::Vec2 aMax,
                         eng::TextAlign align, eng::Color ink) {
            auto& go = stripObj.createChild(name);
            auto& r = go.addComponent<eng::RectTransform>();
            r.anchorMin = aMin;
            r.anchorMax = aMax;
            // Makes the text box 40 units narrower and 10 units shorter than the area its anchors
            // span.
            r.sizeDelta = {-40, -10};
            auto& t = go.addComponent<eng::Text>();
            t.text = text;
            t.fontSize = 52;
            t.alignment = align;
            t.color = ink;
            t.wrap = false;
            // The labels lie over the strip, so they must not take the pointer; a tap on the words
            // has to reach the strip's button.
            t.raycastTarget = false;
            return &t;
        };
        title =
            label("Title", texts.title, {0, 0}, {1, 1}, eng::TextAlign::MiddleCenter, eng::Color::white());
        // Takes the left fifth of the strip, while the title is centred over the full width; the
        // two boxes overlap, so a long title can run into the tag.
        tag = label("Tag", texts.tag, {0, 0}, {0.2f, 1}, eng::TextAlign::MiddleLeft, {1.0f, 0.86f, 0.35f, 1});
        tag->fontSize = 36;
        banner = &root;
        strip = &rt;
        // Sizes the strip and reserves the top now, rather than leaving the placeholder height
        // until the next update.
        fitStrip();
    }

    void clicked() {
        if (auto s = sdk.lock()) s->events_.clicked.raise(AdBannerReport{clickPlacement, ""});
    }

private:
    // The placement the banner was built for, kept because the click handler receives no
    // arguments.
    std::string clickPlacement;
};

std::size_t OfflineAdSdk::deniedCount() const {
    return static_cast<std::size_t>(std::count_if(record_.deniedFields.begin(), record_.deniedFields.end(),
                                                  [](const std::string& f) { return !f.empty(); }));
}

// The larger of the two heights wins. A 720 high screen at 2 pixels per unit gives max(88, 67) =
// 88; at 1 pixel per unit it gives max(44, 67) = 67. The touch minimum is rounded up so that it
// cannot fall below 44 units.
float OfflineAdSdk::stripPixels(float screenHeight, float pixelsPerUnit) {
    return std::max(std::ceil(44.0f * pixelsPerUnit), std::round(screenHeight * 100.0f / 1080.0f));
}

// Reads host_ directly instead of calling host(), so that asking for the banner does not create
// the host object.
eng::GameObject* OfflineAdSdk::bannerObject() const {
    OfflineAdHost* h = host_.get();
    return h ? h->banner.get() : nullptr;
}

// The merged words are stored even when no host exists, and showBannerAtTop uses them later.
void OfflineAdSdk::setBannerTexts(const BannerTexts& texts) {
    if (!texts.tag.empty()) texts_.tag = texts.tag;
    if (!texts.title.empty()) texts_.title = texts.title;
    if (OfflineAdHost* h = host_.get()) h->relabel(texts_);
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

// The listener runs before this call returns, so the caller must have its own state ready first.
void OfflineAdSdk::requestUserLocation(LocationListener listener) {
    ++record_.locationRequests;
    // Nothing to ask: the configured code (outside the European Union unless a tester says otherwise).
    if (listener) listener(behaviour_.locationCode);
}

// Keeps only the length of the key. The debug line reports the channels and denials recorded so
// far, so those setters, and setDebugLog itself, must be called earlier to show up in it.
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
    // A real SDK asks the player here; the stand-in has no dialog and leaves the level unset.
    eng::Log::info(
        "<color=#888888>OfflineAdSdk</color> GDPR consent dialog asked for; the stand-in has none, "
        "the consent level stays unset.");
}

// Returns the existing host or makes one that survives scene changes. The result is null when no
// engine exists, so callers must check it.
OfflineAdHost* OfflineAdSdk::host() {
    if (OfflineAdHost* h = host_.get()) return h;
    if (!eng::Engine::exists()) return nullptr;
    auto& go = eng::engine().createObject("OfflineAdSdk");
    eng::engine().dontDestroyOnLoad(go);
    auto& h = go.addComponent<OfflineAdHost>();
    // Empty if the SDK is not held by a shared_ptr; the host could then deliver nothing, which is
    // why loadBanner tests for that case itself.
    h.sdk = weak_from_this();
    host_ = &h;
    return &h;
}

void OfflineAdSdk::loadBanner(const std::string& placementId, const AdBannerExtras&) {
    record_.bannerLoads.push_back(placementId);
    // Loading a placement again puts it back to Loading, so showBannerAtTop refuses it until the
    // new answer arrives.
    fill_[placementId] = Fill::Loading;
    OfflineAdHost* h = host();
    if (h && !weak_from_this().expired()) {
        h->pending.push_back({placementId, eng::engine().frameCount()});
        return;
    }
    // No frames to wait for (no engine, or not held by a shared pointer): answer now.
    deliver(placementId);
}

// The state is set before the event is raised, so a handler can call showBannerAtTop or
// bannerStatus straight away and find the new state.
void OfflineAdSdk::deliver(const std::string& placementId) {
    if (behaviour_.failLoads) {
        fill_[placementId] = Fill::Failed;
        events_.loadFailed.raise(AdBannerReport{placementId, kLoadsRefused});
        return;
    }
    fill_[placementId] = Fill::Loaded;
    events_.loaded.raise(AdBannerReport{placementId, ""});
}

std::string OfflineAdSdk::bannerStatus(const std::string& placementId) const {
    // Uses find because operator[] would insert an entry and cannot be used in a const method; an
    // unknown placement counts as None.
    auto it = fill_.find(placementId);
    const Fill f = it == fill_.end() ? Fill::None : it->second;
    switch (f) {
        case Fill::None:
            return "not requested";
        case Fill::Loading:
            return "loading";
        case Fill::Loaded:
            return "ready (house banner)";
        case Fill::Failed:
            return std::string("not loaded (") + kLoadsRefused + ")";
    }
    return "not requested";
}

void OfflineAdSdk::showBannerAtTop(const std::string& placementId, const std::string&) {
    // Counts calls, not banners: a request that is turned down below is included.
    ++record_.bannerShows;
    auto it = fill_.find(placementId);
    if (it == fill_.end() || it->second != Fill::Loaded) return;  // nothing loaded to show
    OfflineAdHost* h = host();
    // With a banner already up, even for another placement, the call ends here, so the impression
    // is raised once per banner built.
    if (!h || h->banner) return;
    h->showBanner(placementId, texts_);
    events_.impression.raise(AdBannerReport{placementId, ""});
}

}  // namespace rb
