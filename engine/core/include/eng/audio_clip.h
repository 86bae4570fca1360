#pragma once
// AudioClip: decoded sound data (interleaved 16-bit samples).
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace eng {

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    int channels = 1;
    // Interleaved. 16 bits is what the clips are made in, and half the memory of floats: the music
    // alone would take 11 MB as floats.
    std::vector<std::int16_t> samples;

    long long frames() const { return channels ? static_cast<long long>(samples.size()) / channels : 0; }
    double length() const { return sampleRate ? double(frames()) / sampleRate : 0.0; }
    // Sample i as -1..1.
    float sample(std::size_t i) const { return float(samples[i]) * (1.0f / 32768.0f); }
};

// -1..1 to a stored sample, rounded; beyond the range clamps.
std::int16_t toSample(float v);

using ClipPtr = std::shared_ptr<const AudioClip>;

// Reads a RIFF WAVE file (PCM 8/16/24/32-bit or IEEE float). Returns null and sets error on failure.
ClipPtr decodeWav(std::span<const unsigned char> bytes, const std::string& name, std::string* error);
// As decodeWav, reading the file a block at a time: only the samples are ever held.
ClipPtr decodeWavFile(const std::string& path, const std::string& name, std::string* error);

// Reads an Ogg Vorbis stream (the page's clips are shipped so). Returns null and sets error on failure.
ClipPtr decodeOgg(std::span<const unsigned char> bytes, const std::string& name, std::string* error);

}  // namespace eng
