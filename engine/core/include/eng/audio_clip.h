#pragma once
// AudioClip: decoded sound data (interleaved float samples).
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace eng {

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    int channels = 1;
    std::vector<float> samples;  // interleaved, -1..1

    long long frames() const { return channels ? static_cast<long long>(samples.size()) / channels : 0; }
    double length() const { return sampleRate ? double(frames()) / sampleRate : 0.0; }
};

using ClipPtr = std::shared_ptr<const AudioClip>;

// Reads a RIFF WAVE file (PCM 8/16/24/32-bit or IEEE float). Returns null and sets error on failure.
ClipPtr decodeWav(std::span<const unsigned char> bytes, const std::string& name, std::string* error);

// Reads an Ogg Vorbis stream (the page's clips are shipped so). Returns null and sets error on failure.
ClipPtr decodeOgg(std::span<const unsigned char> bytes, const std::string& name, std::string* error);

}  // namespace eng
