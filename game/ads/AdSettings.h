#pragma once
// AdSettings: the advertising configuration of the build, read from the settings file
// assets/Config/ads.txt (the file documents its own format). Unusable settings carry the reason in
// `error` and mean no advertising; the reason never quotes a value, so a key cannot leak into the log.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace rb {

// One ID set: the app at the SDK and its banner.
struct AdIds {
    std::string appId;        // a letter and 13 hexadecimal digits
    std::string appKey;       // 32 hexadecimal digits; secret, never logged
    std::string placementId;  // the banner placement, same form as appId
    std::string scenario;     // the showing scenario, same form

    bool complete() const {
        return !appId.empty() && !appKey.empty() && !placementId.empty() && !scenario.empty();
    }
};

struct AdSettings {
    static constexpr const char* kPath = "Config/ads.txt";
    // Far above any real file; a larger one is not read at all.
    static constexpr std::size_t kMaxBytes = 16 * 1024;
    static constexpr int kSets = 4;

    int select = 0;  // the set in use: 0 and 1 the game's own, 2 and 3 test sets
    std::array<AdIds, kSets> sets;
    // Test labels handed to the SDK.
    std::string channel = "rb_channel";
    std::string subChannel = "rb_sub_channel";
    std::string customKey = "rb_test";
    std::string customValue = "1";
    // How the offline stand-in SDK answers, for testers: fail every banner load, and the location code
    // it reports (0 unknown, 1 in the European Union: the consent-level path, 2 outside, the default).
    bool standInFailsLoads = false;
    int standInLocationCode = 2;

    std::string error;  // empty when the settings can be used
    bool ok() const { return error.empty(); }

    // Parses the text of the settings file; errors name the line.
    static AdSettings parse(std::string_view text);
    // Reads and parses kPath under the resource root; errors start with the file's path.
    static AdSettings load();
    // The same for any file (tests, tools).
    static AdSettings loadFile(const std::string& file);
};

}  // namespace rb
