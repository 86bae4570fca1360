#pragma once
// The program's command line (the same binary serves players, tests and demos).
#include <optional>
#include <string>
#include <vector>

namespace rb::app {

// The game's step, the same in every build (a window or page runs as many a frame as real time
// holds). Longer steps let a later ball overtake an earlier one between contacts (the half adder's
// carry beats its sum from about 0.18 s); far shorter ones stop game time from advancing.
constexpr float kMinFixedDt = 0.001f;
constexpr float kMaxFixedDt = 0.05f;
constexpr int kMaxFps = 1000;

struct Options {
    bool headless = false;
    std::optional<int> scene;
    std::string script;
    float fixedDt = 1.0f / 60.0f;
    std::string dataDir;
    int windowWidth = 0, windowHeight = 0;
    bool fullscreen = false;
    int maxFps = 0;    // 0: the window's own limit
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
