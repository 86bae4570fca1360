#pragma once
// The program's command line (the same binary serves players, tests and demos).
#include <optional>
#include <string>
#include <vector>

namespace rb::app {

// The headless frame step every machine is right with. Longer steps let a later ball overtake an
// earlier one between contacts (the half adder's carry beats its sum from about 0.18 s); the window
// caps its frames at the same 0.05 s. Far shorter ones stop game time from advancing.
constexpr float kMinFixedDt = 0.001f;
constexpr float kMaxFixedDt = 0.05f;

struct Options {
    bool headless = false;
    std::optional<int> scene;
    std::string script;
    float fixedDt = 1.0f / 60.0f;
    std::string dataDir;
    int windowWidth = 0, windowHeight = 0;
    bool fullscreen = false;
    bool dev = false;  // developer overlays open from the start
    std::string screenshot;
    std::string logFile;
    std::string lang;  // "zh" or "en"; empty: the settings file's choice
    bool help = false;
    bool version = false;
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the line was understood
    bool ok() const { return error.empty(); }
};

ParseResult parseCommandLine(const std::vector<std::string>& args);
std::string usage();
// What --version prints: the version, the copyright and the licence.
std::string versionText(const std::string& version);

}  // namespace rb::app
