/*
 * Advances the mixer by frame time unless a device drives it.
 */
#include "eng/audio/audio_system.h"

namespace eng {

void AudioSystem::audio(float unscaledDt) {
    if (!deviceClock_) mixer_->advance(double(unscaledDt));
}

}  // namespace eng
