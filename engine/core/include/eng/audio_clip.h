#pragma once
// AudioClip: decoded sound data (interleaved 16-bit samples).
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace eng {

// The 16-bit samples of a long clip (the music), read from its WAVE file while it plays, a window of
// frames at a time, rather than held whole.
class SampleStream {
public:
    // Takes the open file; its samples start at byte dataAt.
    SampleStream(int fd, std::size_t dataAt, long long frames, int channels);
    ~SampleStream();
    SampleStream(const SampleStream&) = delete;
    SampleStream& operator=(const SampleStream&) = delete;

    long long frames() const { return frames_; }
    // Held while frame() or frames() is used: the device's thread mixes while the game may start the
    // same clip.
    std::mutex& mutex() const { return mutex_; }
    // Frame i's samples (channels of them), valid until the next call; silence where the file no
    // longer gives them (cut or unreadable since it was opened).
    const std::int16_t* frame(long long i) const;
    // Frames first.. on as one run of interleaved samples, valid until the next call: up to want of
    // them, fewer only at the clip's end or beyond one window. Empty when first is not a frame of the
    // clip. The mixer reads a block's worth at a time this way.
    std::span<const std::int16_t> frames(long long first, long long want) const;

    static constexpr long long kWindowFrames = 16384;

private:
    // Reads the window starting at frame at.
    void fill(long long at) const;

    int fd_;
    std::size_t dataAt_;
    long long frames_;
    int channels_;
    mutable std::mutex mutex_;
    mutable std::vector<std::int16_t> window_;
    mutable long long first_ = 0, count_ = 0;
};

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    int channels = 1;
    // Interleaved. 16 bits is what the clips are made in, and half the memory of floats: the music
    // alone would take 11 MB as floats.
    std::vector<std::int16_t> samples;
    // Instead of samples, for a clip read as it plays.
    std::shared_ptr<const SampleStream> stream;

    long long frames() const {
        if (stream) return stream->frames();
        return channels ? static_cast<long long>(samples.size()) / channels : 0;
    }
    double length() const { return sampleRate ? double(frames()) / sampleRate : 0.0; }
    // Sample i as -1..1 (of a clip held whole).
    float sample(std::size_t i) const { return float(samples[i]) * (1.0f / 32768.0f); }
    // Frame f's sample on channel ch as -1..1, held or read as it plays.
    float sampleAt(long long f, int ch) const {
        if (!stream) return sample(std::size_t(f) * std::size_t(channels) + std::size_t(ch));
        std::lock_guard lock(stream->mutex());
        return float(stream->frame(f)[ch]) * (1.0f / 32768.0f);
    }
};

// -1..1 to a stored sample, rounded; beyond the range clamps.
std::int16_t toSample(float v);

using ClipPtr = std::shared_ptr<const AudioClip>;

// Reads a RIFF WAVE file (PCM 8/16/24/32-bit or IEEE float). Returns null and sets error on failure.
ClipPtr decodeWav(std::span<const unsigned char> bytes, const std::string& name, std::string* error);
// As decodeWav, reading the file a block at a time: only the samples are ever held.
ClipPtr decodeWavFile(const std::string& path, const std::string& name, std::string* error);

// As decodeWavFile, but a file of 16-bit samples larger than streamAbove bytes is kept open and read as
// it plays (the clip's stream) instead of held whole.
ClipPtr openWavFile(const std::string& path, const std::string& name, std::size_t streamAbove,
                    std::string* error);

// Reads an Ogg Vorbis stream (the page's clips are shipped so). Returns null and sets error on failure.
ClipPtr decodeOgg(std::span<const unsigned char> bytes, const std::string& name, std::string* error);

}  // namespace eng
