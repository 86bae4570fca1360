/*
 * Synthesises mono clips in memory. Both entry points get a zeroed clip from one helper, which
 * forces length and rate into range; the tone path then overwrites each sample with wave times
 * amplitude times envelope.
 */
#include "eng/audio/tone.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>

namespace eng {

namespace {

// NaN needs its own test: it compares false with everything, so std::clamp would pass it through.
float clampOr(float v, float lo, float hi, float ifNan) {
    return std::isnan(v) ? ifNan : std::clamp(v, lo, hi);
}

std::shared_ptr<AudioClip> blank(std::string name, float seconds, int sampleRate) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate = std::clamp(sampleRate, 8000, 192000);
    clip->channels = 1;
    double secs = clampOr(seconds, 0, kMaxToneSeconds, 0);
    clip->samples.assign(std::size_t(std::llround(secs * clip->sampleRate)), 0);
    return clip;
}

}  // namespace

ClipPtr makeTone(std::string name, const ToneParams& params) {
    auto clip = blank(std::move(name), params.seconds, params.sampleRate);
    const float amp = clampOr(params.amplitude, 0, 1, 0);
    const double rate = clip->sampleRate;
    // Capped at half the sample rate, beyond which a tone would alias.
    const double freq = clampOr(params.frequency, 0, float(rate / 2), 0);
    const std::size_t n = clip->samples.size();
    // At most half the clip, so the two ramps never overlap.
    const double fade = std::min(double(clampOr(params.fadeSeconds, 0, kMaxToneSeconds, 0)) * rate, n / 2.0);
    // Xorshift never leaves zero, so seed 0 gives the same noise as seed 1.
    std::uint32_t state = params.seed ? params.seed : 1;
    for (std::size_t i = 0; i < n; ++i) {
        double phase = 2.0 * std::numbers::pi * freq * double(i) / rate;
        float v = 0;
        switch (params.wave) {
            case Waveform::Sine:
                v = float(std::sin(phase));
                break;
            case Waveform::Square:
                v = std::sin(phase) >= 0 ? 1.0f : -1.0f;
                break;
            case Waveform::Noise:
                state ^= state << 13;  // xorshift32: repeatable without a library generator's state
                state ^= state >> 17;
                state ^= state << 5;
                // Maps 1..4294967295 onto about -1..1.
                v = float(double(state) / 2147483647.5 - 1.0);
                break;
        }
        double env = 1.0;
        // Both end samples become 0; with a fade of 100 samples, sample 50 gets 0.5.
        if (fade > 0) env = std::min({1.0, double(i) / fade, double(n - 1 - i) / fade});
        clip->samples[i] = toSample(v * amp * float(env));
    }
    return clip;
}

ClipPtr makeSilence(std::string name, float seconds, int sampleRate) {
    return blank(std::move(name), seconds, sampleRate);
}

}  // namespace eng
