#pragma once
// Clips made in code: test tones and the raw material of generated sounds.
#include <string>

#include "eng/audio_clip.h"

namespace eng {

enum class Waveform { Sine, Square, Noise };

struct ToneParams {
    Waveform wave = Waveform::Sine;
    float frequency = 440;   // Hz; ignored by noise
    float seconds = 1;       // clamped to 0..kMaxToneSeconds
    float amplitude = 0.5f;  // peak, clamped to 0..1
    int sampleRate = 44100;  // clamped to 8000..192000
    float fadeSeconds = 0;   // linear fade in and out at each end, against clicks
    unsigned seed = 1;       // noise only: the same seed gives the same clip
};

inline constexpr float kMaxToneSeconds = 600;

// A mono clip of the tone.
ClipPtr makeTone(std::string name, const ToneParams& params);
// A mono clip of silence.
ClipPtr makeSilence(std::string name, float seconds, int sampleRate = 44100);

}  // namespace eng
