/*
 * Loads the clips from fixed paths into the slots that the sound indexes refer to, gathering
 * failed paths so that one error can name them together.
 */
#include "present/GameClips.h"

#include <string>

#include "eng/log.h"
#include "eng/resources.h"

namespace rb {

GameClips loadGameClips() {
    GameClips c;
    std::string missing;
    // A failed load still returns its null, which keeps the slot: without ui2, ui3 is still number
    // 3.
    auto load = [&](const char* path) {
        eng::ClipPtr clip = eng::Resources::loadClip(path);
        if (!clip) missing += std::string(missing.empty() ? "" : ", ") + path;
        return clip;
    };
    for (const char* p : {"Audio/ui0", "Audio/ui1", "Audio/ui2", "Audio/ui3", "Audio/ui4", "Audio/ui5"})
        c.uiClips.push_back(load(p));
    c.levelClips = {load("Audio/levelRight"), load("Audio/levelWrong")};
    c.animSound = {load("Audio/scoreTick"), load("Audio/wireTick")};
    c.runNoise = load("Audio/runNoise");
    c.typeWriter = load("Audio/typewriter");
    c.ballMove = load("Audio/ballRoll");
    if (!missing.empty())
        eng::Log::error("Sound clips missing under " + eng::Resources::root() + ": " + missing +
                        " (they are made by the build's synthesizer)");
    return c;
}

}  // namespace rb
