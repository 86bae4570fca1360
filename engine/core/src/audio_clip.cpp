/*
 * Turns WAVE data into clips of 16-bit samples, either decoded whole into memory or left on disk
 * and read through a moving window. The memory, stdio and descriptor paths each wrap their source
 * in a ReadAt, so one chunk walk, parse, validates them all before any sample is touched.
 * openWavFile chooses: large 16-bit PCM files become a SampleStream that keeps the descriptor,
 * everything else goes through decodeWavFile and decode. A stream's readers share one window, so a
 * pointer or span they return holds only until a later call refills it.
 */
#include "eng/audio_clip.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>

namespace eng {
namespace {
// Built by shifts, so the result is the same on any byte order: 44 AC 00 00 gives 0xAC44, 44100.
// The widening to unsigned comes first because a high top byte shifted by 24 would not fit an int.
std::uint32_t le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint16_t le16(const unsigned char* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}

// Reads up to n bytes at an offset into dst and says how many it got (fewer only at the end).
using ReadAt = std::function<std::size_t(std::size_t offset, unsigned char* dst, std::size_t n)>;

// Where a WAVE file's samples are and how they are stored.
struct Layout {
    // parse lets through only format 1 (integer PCM) and 3 (float). The zeros are placeholders:
    // bytesPer() and samples() divide by these fields, so they may be called only after parse has
    // succeeded.
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::size_t dataAt = 0, dataSize = 0;
    bool isFloat() const { return format == 3; }
    std::size_t bytesPer() const { return std::size_t(bits / 8); }
    // Whole frames of samples.
    std::size_t samples() const {
        // Counts samples over all channels, then cuts an incomplete last frame: 10 bytes of 16-bit
        // stereo are 5 samples, of which 4 are kept.
        std::size_t n = dataSize / bytesPer();
        return n - n % std::size_t(channels);
    }
};

// Accepts the chunks in either order and skips unknown ones; a repeated chunk replaces the earlier
// one. out is written only on success, and error may be null.
bool parse(const ReadAt& read, std::size_t total, Layout& out, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    unsigned char head[40];
    if (total < 12 || read(0, head, 12) != 12 || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0)
        return fail("no RIFF/WAVE header");
    int format = 0, channels = 0, rate = 0, bits = 0;
    bool haveData = false;
    std::size_t dataAt = 0, dataSize = 0;
    std::size_t pos = 12;
    // This condition also keeps body at or below total, so the subtraction that shortens an
    // overlong chunk cannot wrap.
    while (pos + 8 <= total) {
        if (read(pos, head, 8) != 8) break;
        std::size_t size = le32(head + 4);
        std::size_t body = pos + 8;
        if (size > total - body) size = total - body;  // tolerate a short last chunk
        if (std::memcmp(head, "fmt ", 4) == 0 && size >= 16) {
            unsigned char fmt[40] = {};
            std::size_t got = read(body, fmt, std::min<std::size_t>(size, sizeof fmt));
            format = le16(fmt);
            channels = le16(fmt + 2);
            rate = int(le32(fmt + 4));
            bits = le16(fmt + 14);
            // An extensible header holds its real format code in the first two bytes of the
            // sub-format at offset 24, hence the 26 bytes that must have been read.
            if (format == 0xFFFE && size >= 40 && got >= 26)
                format = le16(fmt + 24);  // extensible: sub-format
        } else if (std::memcmp(head, "data", 4) == 0) {
            haveData = true;
            dataAt = body;
            dataSize = size;
        }
        // Chunks are padded to an even length that their size field leaves out: a 5-byte body
        // takes 6 bytes.
        pos = body + size + (size & 1);
    }
    // Zero doubles as "none seen", so a fmt chunk shorter than 16 bytes ends here too.
    if (!format) return fail("no fmt chunk");
    if (!haveData) return fail("no data chunk");
    // Keeps the later divisions by channels valid. A rate too large for int turns negative and is
    // refused by the lower bound.
    if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000)
        return fail("unsupported channel count or rate");
    bool isFloat = format == 3;
    if (!(format == 1 || isFloat)) return fail("not PCM or float samples");
    if (isFloat ? bits != 32 : (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return fail("unsupported sample size");
    out = Layout{format, channels, rate, bits, dataAt, dataSize};
    return true;
}

// Any short read fails the whole clip, unlike SampleStream, which plays the missing part as
// silence.
ClipPtr decode(const ReadAt& read, std::size_t total, const std::string& name, std::string* error) {
    auto fail = [&](const char* why) -> ClipPtr {
        if (error) *error = why;
        return nullptr;
    };
    Layout at;
    if (!parse(read, total, at, error)) return nullptr;
    const int channels = at.channels, rate = at.rate, bits = at.bits;
    const bool isFloat = at.isFloat();
    const std::size_t dataAt = at.dataAt;
    const std::size_t n = at.samples();
    const std::size_t bytesPer = at.bytesPer();
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->sampleRate = rate;
    clip->channels = channels;
    clip->samples.resize(n);
    // A block at a time: a whole file's bytes are never held beside its samples.
    unsigned char block[1 << 16];
    // Whole samples only, so none straddles two blocks: at 3 bytes each, 21845 fit and one byte of
    // the block stays unused.
    const std::size_t perBlock = sizeof block / bytesPer;
    for (std::size_t done = 0; done < n;) {
        const std::size_t count = std::min(perBlock, n - done);
        if (read(dataAt + done * bytesPer, block, count * bytesPer) != count * bytesPer)
            return fail("the samples cannot be read");
        for (std::size_t i = 0; i < count; ++i) {
            const unsigned char* p = block + i * bytesPer;
            std::int16_t& out = clip->samples[done + i];
            if (isFloat) {
                std::uint32_t u = le32(p);
                float v = 0;
                std::memcpy(&v, &u, 4);
                out = toSample(v);
            } else if (bits == 8) {
                // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255
                // becomes 32512.
                out = std::int16_t((int(p[0]) - 128) * 256);
            } else if (bits == 16) {
                out = std::int16_t(le16(p));
            } else if (bits == 24) {
                // The three bytes go into the top of the word so that the shift back down extends
                // the sign: FF FF FF becomes -1, not 16777215.
                std::int32_t s = std::int32_t(std::uint32_t(p[0]) << 8 | std::uint32_t(p[1]) << 16 |
                                              std::uint32_t(p[2]) << 24);
                out = toSample(float(s >> 8) / 8388608.0f);
            } else {
                out = toSample(float(std::int32_t(le32(p))) / 2147483648.0f);
            }
        }
        done += count;
    }
    return clip;
}

}  // namespace

std::int16_t toSample(float v) {
    // clamp would pass NaN through, and lround has no defined result for it.
    if (std::isnan(v)) return 0;
    // The upper limit is one step below 1 because 32768 does not fit: 1.0 gives 32767, 0.5 gives
    // 16384 and -1.0 gives -32768.
    return std::int16_t(std::lround(std::clamp(v, -1.0f, 32767.0f / 32768.0f) * 32768.0f));
}

ClipPtr decodeWav(std::span<const unsigned char> b, const std::string& name, std::string* error) {
    auto read = [&](std::size_t offset, unsigned char* dst, std::size_t n) -> std::size_t {
        // Must precede the subtraction below, which would wrap for an offset past the end.
        if (offset >= b.size()) return 0;
        n = std::min(n, b.size() - offset);
        std::memcpy(dst, b.data() + offset, n);
        return n;
    };
    return decode(read, b.size(), name, error);
}

ClipPtr decodeWavFile(const std::string& path, const std::string& name, std::string* error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        if (error) *error = "cannot be opened";
        return nullptr;
    }
    // Closes the file on every return from here on, including failures inside decode.
    struct Closer {
        std::FILE* f;
        ~Closer() { std::fclose(f); }
    } closer{f};
    if (fseeko(f, 0, SEEK_END) != 0) {
        if (error) *error = "cannot be read";
        return nullptr;
    }
    const off_t size = ftello(f);
    if (size < 0) {
        if (error) *error = "cannot be read";
        return nullptr;
    }
    auto read = [&](std::size_t offset, unsigned char* dst, std::size_t n) -> std::size_t {
        if (fseeko(f, off_t(offset), SEEK_SET) != 0) return 0;
        return std::fread(dst, 1, n, f);
    };
    return decode(read, std::size_t(size), name, error);
}

// Takes ownership of fd, which the destructor closes. frames counts one sample per channel as a
// single frame.
SampleStream::SampleStream(int fd, std::size_t dataAt, long long frames, int channels)
    : fd_(fd), dataAt_(dataAt), frames_(frames), channels_(channels) {}

SampleStream::~SampleStream() {
    ::close(fd_);
}

void SampleStream::fill(long long at) const {
    // The window starts at the frame asked for: playing on (and the frame after, which the mixer
    // blends in) stays inside it.
    first_ = std::clamp<long long>(at, 0, std::max<long long>(frames_ - 1, 0));
    // Near the end the window shrinks to the frames left; an empty stream gets a count of 0.
    count_ = std::min(kWindowFrames, frames_ - first_);
    const std::size_t n = std::size_t(count_) * std::size_t(channels_);
    window_.resize(n);
    // Read straight into the window: the file's little-endian samples are the machine's own on
    // every target the game ships for, and swapped in place otherwise.
    auto* bytes = reinterpret_cast<unsigned char*>(window_.data());
    const std::size_t want = n * 2;
    std::size_t got = 0;
    // pread may deliver less than asked, so it is repeated from where it stopped.
    while (got < want) {
        ssize_t r = ::pread(fd_, bytes + got, want - got,
                            off_t(dataAt_ + std::size_t(first_) * std::size_t(channels_) * 2 + got));
        if (r <= 0) break;  // cut short or unreadable: what is missing stays silent
        got += std::size_t(r);
    }
    // Rounding down also silences a half-read sample: with 5 bytes got, samples 0 and 1 stay and
    // zeros start at 2.
    std::fill(window_.begin() + std::ptrdiff_t(got / 2), window_.end(), std::int16_t(0));
    if constexpr (std::endian::native != std::endian::little) {
        for (std::size_t k = 0; k < got / 2; ++k) window_[k] = std::int16_t(le16(bytes + 2 * k));
    }
}

// Returns one frame, channels_ samples long. fill clamps its start, so an index before the start
// or past the end is still outside the window afterwards and yields silence.
const std::int16_t* SampleStream::frame(long long i) const {
    if (i < first_ || i >= first_ + count_) {
        fill(i);
        if (i < first_ || i >= first_ + count_) {
            static const std::int16_t kSilence[8] = {};
            return kSilence;
        }
    }
    return &window_[std::size_t(i - first_) * std::size_t(channels_)];
}

// May return fewer frames than wanted, since one window is the most it can hold; a caller needing
// more asks again from where the span ended. A start outside the stream gives an empty span.
std::span<const std::int16_t> SampleStream::frames(long long first, long long want) const {
    if (first < 0 || first >= frames_ || want <= 0) return {};
    // Refill only when the window holds fewer than a fresh one would.
    const long long need = std::min({want, kWindowFrames, frames_ - first});
    // need is already cut at the stream's end: with 1000 frames, asking for 50 at 990 needs no
    // more than 10, so a window reaching the end is not read again.
    if (first < first_ || first + need > first_ + count_) fill(first);
    const long long have = std::min(want, first_ + count_ - first);
    return {window_.data() + std::size_t(first - first_) * std::size_t(channels_),
            std::size_t(have) * std::size_t(channels_)};
}

ClipPtr openWavFile(const std::string& path, const std::string& name, std::size_t streamAbove,
                    std::string* error) {
    // Until a SampleStream takes the descriptor over, each return has to close it by hand.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = "cannot be opened";
        return nullptr;
    }
    const off_t size = ::lseek(fd, 0, SEEK_END);
    Layout at;
    auto read = [&](std::size_t offset, unsigned char* dst, std::size_t n) -> std::size_t {
        std::size_t got = 0;
        while (got < n) {
            ssize_t r = ::pread(fd, dst + got, n - got, off_t(offset + got));
            if (r <= 0) break;
            got += std::size_t(r);
        }
        return got;
    };
    if (size < 0) {
        ::close(fd);
        if (error) *error = "cannot be read";
        return nullptr;
    }
    if (!parse(read, std::size_t(size), at, error)) {
        ::close(fd);
        return nullptr;
    }
    // Only 16-bit PCM can be streamed, because fill reads file bytes straight into 16-bit samples.
    // Other formats are decoded whole, whatever their size.
    if (std::size_t(size) <= streamAbove || at.format != 1 || at.bits != 16) {
        ::close(fd);
        return decodeWavFile(path, name, error);
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->sampleRate = at.rate;
    clip->channels = at.channels;
    // The stream owns fd from here. The division is exact because samples() counts whole frames
    // only.
    clip->stream = std::make_shared<SampleStream>(
        fd, at.dataAt, static_cast<long long>(at.samples()) / at.channels, at.channels);
    return clip;
}

}  // namespace eng
