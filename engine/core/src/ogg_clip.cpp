#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "eng/audio_clip.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace eng {
namespace {

std::uint32_t le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// The stream's second packet (its comments), put together from its pages; false when the pages end or
// break off before it does.
bool commentPacket(std::span<const unsigned char> b, std::vector<unsigned char>& out) {
    std::size_t pos = 0, packets = 0;
    out.clear();
    while (pos + 27 <= b.size()) {
        if (std::memcmp(b.data() + pos, "OggS", 4) != 0) return false;
        const std::size_t segments = b[pos + 26];
        if (pos + 27 + segments > b.size()) return false;
        std::size_t body = pos + 27 + segments;
        for (std::size_t i = 0; i < segments; ++i) {
            const std::size_t len = b[pos + 27 + i];
            if (body + len > b.size()) return false;
            if (packets == 1) out.insert(out.end(), b.begin() + long(body), b.begin() + long(body + len));
            body += len;
            if (len < 255 && ++packets == 2) return true;
        }
        pos = body;
    }
    return false;
}

// The decoder trusts the lengths in the comment packet (a damaged one makes it write out of bounds):
// every length must fit in the packet.
bool commentsFit(const std::vector<unsigned char>& p) {
    std::size_t at = 7;  // packet type and "vorbis"
    auto field = [&]() -> bool {
        if (p.size() < at + 4) return false;
        const std::uint32_t len = le32(p.data() + at);
        at += 4;
        if (len > p.size() - at) return false;
        at += len;
        return true;
    };
    if (!field()) return false;  // the vendor
    if (p.size() < at + 4) return false;
    const std::uint32_t count = le32(p.data() + at);
    at += 4;
    for (std::uint32_t i = 0; i < count; ++i)
        if (!field()) return false;
    return true;
}

}  // namespace

ClipPtr decodeOgg(std::span<const unsigned char> b, const std::string& name, std::string* error) {
    auto fail = [&](const char* why) -> ClipPtr {
        if (error) *error = why;
        return nullptr;
    };
    if (b.size() < 4 || b[0] != 'O' || b[1] != 'g' || b[2] != 'g' || b[3] != 'S')
        return fail("no Ogg header");
    if (b.size() > std::size_t(INT_MAX)) return fail("too long");
    std::vector<unsigned char> comments;
    if (!commentPacket(b, comments)) return fail("the stream's headers are cut off");
    if (!commentsFit(comments)) return fail("damaged comment header");
    // The decoder works in memory of ours: a damaged stream it gives up on leaks nothing, and one
    // that asks for absurd tables is refused rather than served.
    std::vector<char> arena;
    stb_vorbis* v = nullptr;
    for (std::size_t size : {std::size_t{1} << 19, std::size_t{1} << 23}) {
        arena.assign(size, 0);
        stb_vorbis_alloc alloc{arena.data(), int(arena.size())};
        int err = 0;
        v = stb_vorbis_open_memory(b.data(), int(b.size()), &err, &alloc);
        if (v || err != VORBIS_outofmem) break;
    }
    if (!v) return fail("not a Vorbis stream");
    struct Closer {
        stb_vorbis* v;
        ~Closer() { stb_vorbis_close(v); }
    } closer{v};
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    if (info.channels < 1 || info.channels > 8 || info.sample_rate < 1000 || info.sample_rate > 384000)
        return fail("unsupported channel count or rate");
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->sampleRate = int(info.sample_rate);
    clip->channels = info.channels;
    // The stream's length where its last page tells it; a damaged one is read until it ends.
    const unsigned total = stb_vorbis_stream_length_in_samples(v);
    if (total > 0 && total < (1u << 28))
        clip->samples.reserve(std::size_t(total) * std::size_t(info.channels));
    float buf[4096];
    const int perCall = int(sizeof buf / sizeof buf[0]);
    for (;;) {
        int frames = stb_vorbis_get_samples_float_interleaved(v, info.channels, buf, perCall);
        if (frames <= 0) break;
        const std::size_t n = std::size_t(frames) * std::size_t(info.channels);
        for (std::size_t i = 0; i < n; ++i) clip->samples.push_back(toSample(buf[i]));
    }
    if (clip->samples.empty()) return fail("no samples");
    return clip;
}

}  // namespace eng
