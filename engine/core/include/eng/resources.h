#pragma once
// Resources loaded by path from the assets directory: "Languages/Chinese" finds
// assets/Languages/Chinese.txt, "Music/Marked" finds assets/Music/Marked.wav
// (or .ogg).
#include <optional>
#include <string>

#include "eng/audio_clip.h"

namespace eng {

class Resources {
public:
    static void setRoot(std::string dir);
    static const std::string& root();
    // The directory holding the assets: $RB_ASSETS, then the one the program's own place gives
    // (installed: ../share/rollingbits/assets from its bin/; in the build tree: ../assets), then the
    // build tree's copy this engine was built with.
    static std::string findDefaultRoot(const char* argv0);

    static std::optional<std::string> loadText(const std::string& path);
    // A clip by name, from its .wav or (the page's copy) .ogg file. A missing file gives null quietly;
    // an unreadable one gives null and an error line.
    static ClipPtr loadClip(const std::string& path);
    static bool hasClip(const std::string& path);
    // A resource that arrives after the start (the page fetches its music once the game shows):
    // awaited() is true from expectLater() until arrived(), whether it came or not.
    static void expectLater(const std::string& path);
    static void arrived(const std::string& path);
    static bool awaited(const std::string& path);
    // As loadClip, but says why in error instead of logging: safe off the main thread.
    static ClipPtr readClip(const std::string& path, std::string* error);
};

}  // namespace eng
