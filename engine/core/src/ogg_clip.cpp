#include <climits>
#include <cstdlib>

#include "eng/audio_clip.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace eng {

ClipPtr decodeOgg(std::span<const unsigned char> b, const std::string& name, std::string* error) {
    auto fail = [&](const char* why) -> ClipPtr {
        if (error) *error = why;
        return nullptr;
    };
    if (b.size() < 4 || b[0] != 'O' || b[1] != 'g' || b[2] != 'g' || b[3] != 'S')
        return fail("no Ogg header");
    if (b.size() > std::size_t(INT_MAX)) return fail("too long");
    int err = 0;
    stb_vorbis* v = stb_vorbis_open_memory(b.data(), int(b.size()), &err, nullptr);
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
        clip->samples.insert(clip->samples.end(), buf,
                             buf + std::size_t(frames) * std::size_t(info.channels));
    }
    if (clip->samples.empty()) return fail("no samples");
    return clip;
}

}  // namespace eng
