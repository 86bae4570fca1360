#pragma once
// The clips the audio service plays, loaded by name from the assets the build synthesizes
// (Audio/*.wav). The boot scene gives them to AudioManager's arrays and sources.
#include <vector>

#include "eng/audio_clip.h"

namespace rb {

struct GameClips {
    // UISound 0..5: level button, main button, bit input, run start, level start/reset, score bit.
    std::vector<eng::ClipPtr> uiClips;
    // LevelSound 0: a row matched; 1: no row matched.
    std::vector<eng::ClipPtr> levelClips;
    // AnimSoundPlay 0: a score tick; 1: a ball touching a wire (also used for score bits).
    std::vector<eng::ClipPtr> animSound;
    eng::ClipPtr runNoise;    // loops while a run is in progress
    eng::ClipPtr typeWriter;  // loops while the lesson narrator types
    eng::ClipPtr ballMove;    // loops on each rolling-ball source
};

// Loads every clip. A missing or unreadable one stays null (that sound is silent) and one error line
// names all of them.
GameClips loadGameClips();

}  // namespace rb
