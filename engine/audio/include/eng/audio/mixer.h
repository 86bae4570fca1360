#pragma once
// SoftwareMixer: the state of every voice (one per audio source) and the mixing of them.
//
// A voice has a main clip (played from the start, optionally looping) and any number of one-shots
// (clips played once over it). Time moves on in one of two ways, with the same state transitions:
// - mix(): a device's audio thread asks for the next block of samples;
// - advance(): headless runs move every voice on by a span of time without output.
// Both go through one clock step, so a clip that has played to its end stops at the same moment
// whichever way time moved.
//
// Thread safety: every member takes the one mutex, so the main thread may change voices while the
// audio thread mixes. mix() holds it for one block.
#include <cstdint>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "eng/audio_clip.h"

namespace eng {

class SoftwareMixer {
public:
    using VoiceId = std::uint64_t;
    // Oldest one-shots of a voice are cut beyond this many, so a burst of sounds cannot pile up.
    static constexpr std::size_t kMaxOneShots = 32;

    VoiceId createVoice();
    void destroyVoice(VoiceId v);

    // Changing the clip of a voice stops its main clip (one-shots go on).
    void setClip(VoiceId v, ClipPtr clip);
    // Clamped to 0..1.
    void setVolume(VoiceId v, float volume);
    // The listener's level for this voice (a volume setting), clamped to 0..1 and multiplied into its
    // output; apart from the volume that the game fades.
    void setGain(VoiceId v, float gain);
    void setLoop(VoiceId v, bool loop);

    // The main clip from its start.
    void play(VoiceId v);
    // Stops the main clip and every one-shot.
    void stop(VoiceId v);
    // Plays a clip once at volume * volumeScale, leaving the voice's clip as it is.
    void playOneShot(VoiceId v, ClipPtr clip, float volumeScale);

    // The main clip or a one-shot still sounds.
    bool isPlaying(VoiceId v) const;
    // Position of the main clip in seconds (0 when it is not playing).
    double time(VoiceId v) const;
    std::size_t voiceCount() const;
    // Any voice sounds at a level above nothing (a page lets its sound output rest otherwise).
    bool audible() const;

    // ---- main clips played elsewhere
    // A page can loop a clip held whole in its own audio graph at far less cost than mixing it block by
    // block. A voice marked so still moves on in mix() and advance() as before, but mix() adds nothing
    // of its main clip (its one-shots still sound).
    struct MainClip {
        VoiceId voice = 0;
        ClipPtr clip;
        float level = 0;  // volume x gain
        bool loop = false;
        double seconds = 0;        // position
        std::uint64_t starts = 0;  // play() calls so far: a restart shows as a new count
    };
    // Every voice whose main clip plays.
    std::vector<MainClip> playingMainClips() const;
    void setPlayedElsewhere(VoiceId v, bool elsewhere);
    // As audible(), leaving out the main clips played elsewhere: there is something for mix() to add.
    bool audibleHere() const;

    // Fills `out` (frames x channels, interleaved) with the sum of all voices at the device rate,
    // clips resampled linearly, clamped to -1..1; then moves every voice on by frames / rate.
    void mix(float* out, int frames, int channels, int rate);
    // Moves every voice on by `seconds` without output.
    void advance(double seconds);

private:
    struct Play {
        ClipPtr clip;
        double pos = 0;  // clip frames, fractional
        float scale = 1;
    };
    struct Voice {
        ClipPtr clip;
        float volume = 1;
        float gain = 1;
        bool loop = false;
        bool playing = false;
        double pos = 0;
        std::deque<Play> oneShots;
        bool elsewhere = false;
        std::uint64_t starts = 0;
    };

    Voice* find(VoiceId v);
    const Voice* find(VoiceId v) const;
    static void step(Voice& v, double seconds);
    static void addVoice(const Voice& v, float* out, int frames, int channels, int rate);
    bool sounds(bool elsewhereToo) const;

    mutable std::mutex mutex_;
    std::unordered_map<VoiceId, Voice> voices_;
    VoiceId next_ = 1;
};

}  // namespace eng
