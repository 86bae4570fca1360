#pragma once
// Resources loaded by path from the assets directory: "Languages/Chinese" finds
// assets/Languages/Chinese.txt, "Music/Marked" finds assets/Music/Marked.wav.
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
    static ClipPtr loadClip(const std::string& path);
};

}  // namespace eng
