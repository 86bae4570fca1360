/*
 * Lets a test check, as plain text, what the advertising code asked of the SDK and in what order.
 * A test sets the answer fields before the call they affect and reads `calls` afterwards;
 * arguments too large for a line go to `denials` and `loadExtras`, one entry per "deny" or "load"
 * line. The queries for consent level, banner events and banner status leave no line. Nothing
 * answers later by itself: a held location listener waits until the test calls it.
 */
#pragma once
// A recording stand-in for the advertising SDK: every call becomes one line of `calls`, in order; the
// answers (location, consent level, failures) are set by the test.
#include <stdexcept>
#include <string>
#include <vector>

#include "ads/AdSdk.h"

namespace adstest {

class FakeSdk : public rb::AdSdk {
public:
    std::vector<std::string> calls;
    std::vector<std::vector<std::string>> denials;
    std::vector<rb::AdBannerExtras> loadExtras;

    int location = kLocationOutsideEu;
    bool answerLocationAtOnce = true;  // otherwise kept in `pendingLocation` for a late answer
    // Filled only while answerLocationAtOnce is false; a second request replaces the listener held
    // from the first.
    LocationListener pendingLocation;
    rb::GdprLevel level = rb::GdprLevel::Unset;
    std::string failInit;  // thrown from initialise when set

    void denyDeviceData(const std::vector<std::string>& fieldKeys) override {
        calls.push_back("deny");
        denials.push_back(fieldKeys);
    }
    void setCustomData(const std::map<std::string, std::string>& data) override {
        std::string s = "custom";
        // The map iterates in key order, so the line does not depend on insertion order: b=2 and
        // a=1 give "custom a=1 b=2".
        for (auto& [k, v] : data) s += " " + k + "=" + v;
        calls.push_back(s);
    }
    void setChannel(const std::string& label) override { calls.push_back("channel " + label); }
    void setSubChannel(const std::string& label) override { calls.push_back("subChannel " + label); }
    void setDebugLog(bool on) override { calls.push_back(on ? "debug on" : "debug off"); }
    void requestUserLocation(LocationListener listener) override {
        // Recorded before the listener runs, so whatever the listener calls in turn lands after
        // "location".
        calls.push_back("location");
        if (answerLocationAtOnce)
            listener(location);
        else
            pendingLocation = std::move(listener);
    }
    void initialise(const std::string& appId, const std::string& appKey) override {
        // Recorded before the throw, so a failed attempt still shows in `calls`.
        calls.push_back("init " + appId + " " + appKey);
        if (!failInit.empty()) throw std::runtime_error(failInit);
    }
    rb::GdprLevel gdprConsentLevel() const override { return level; }
    void showGdprDialog() override { calls.push_back("gdpr dialog"); }
    rb::AdBannerEvents& bannerEvents() override { return events; }
    void loadBanner(const std::string& placementId, const rb::AdBannerExtras& extras) override {
        calls.push_back("load " + placementId);
        loadExtras.push_back(extras);
    }
    std::string bannerStatus(const std::string& placementId) const override {
        return "{ready " + placementId + "}";
    }
    void showBannerAtTop(const std::string& placementId, const std::string& scenario) override {
        calls.push_back("show top " + placementId + " " + scenario);
    }

    rb::AdBannerEvents events;
};

// Settings as the file gives them; set 2 differs from set 0 in every value.
inline const char* const kSettings =
    "select = 2\n"
    "set0.appId = a00000000000a0\nset0.appKey = 0000000000000000000000000000000a\n"
    "set0.bannerPlacement = b00000000000b0\nset0.showingScenario = c00000000000c0\n"
    "set2.appId = A2f2f2f2f2f2f2\nset2.appKey = 22222222222222222222222222222aBc\n"
    "set2.bannerPlacement = b2b2b2b2b2b2b2\nset2.showingScenario = c2c2c2c2c2c2c2\n"
    "channel = ch_test\nsubChannel = sub.test\ncustomKey = entry\ncustomValue = yes\n";

}  // namespace adstest
