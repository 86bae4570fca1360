#include "eng/audio_clip.h"

#include <cstdint>
#include <cstring>

namespace eng {
namespace {
std::uint32_t le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint16_t le16(const unsigned char* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}
}  // namespace

ClipPtr decodeWav(std::span<const unsigned char> b, const std::string& name, std::string* error) {
    auto fail = [&](const char* why) -> ClipPtr {
        if (error) *error = why;
        return nullptr;
    };
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return fail("no RIFF/WAVE header");
    int format = 0, channels = 0, rate = 0, bits = 0;
    const unsigned char* data = nullptr;
    std::size_t dataSize = 0;
    std::size_t pos = 12;
    while (pos + 8 <= b.size()) {
        const unsigned char* chunk = b.data() + pos;
        std::size_t size = le32(chunk + 4);
        std::size_t body = pos + 8;
        if (size > b.size() - body) size = b.size() - body;  // tolerate a short last chunk
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            format = le16(chunk + 8);
            channels = le16(chunk + 10);
            rate = int(le32(chunk + 12));
            bits = le16(chunk + 22);
            if (format == 0xFFFE && size >= 40) format = le16(chunk + 32);  // extensible: sub-format
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            dataSize = size;
        }
        pos = body + size + (size & 1);
    }
    if (!format) return fail("no fmt chunk");
    if (!data) return fail("no data chunk");
    if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000)
        return fail("unsupported channel count or rate");
    bool isFloat = format == 3;
    if (!(format == 1 || isFloat)) return fail("not PCM or float samples");
    if (isFloat ? bits != 32 : (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return fail("unsupported sample size");
    std::size_t bytesPer = std::size_t(bits / 8);
    std::size_t n = dataSize / bytesPer;
    n -= n % std::size_t(channels);
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->sampleRate = rate;
    clip->channels = channels;
    clip->samples.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char* p = data + i * bytesPer;
        float v = 0;
        if (isFloat) {
            std::uint32_t u = le32(p);
            std::memcpy(&v, &u, 4);
        } else if (bits == 8) {
            v = (float(p[0]) - 128.0f) / 128.0f;
        } else if (bits == 16) {
            v = float(std::int16_t(le16(p))) / 32768.0f;
        } else if (bits == 24) {
            std::int32_t s = std::int32_t(std::uint32_t(p[0]) << 8 | std::uint32_t(p[1]) << 16 |
                                          std::uint32_t(p[2]) << 24);
            v = float(s >> 8) / 8388608.0f;
        } else {
            v = float(std::int32_t(le32(p))) / 2147483648.0f;
        }
        clip->samples[i] = v;
    }
    return clip;
}

}  // namespace eng
