#include "eng/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <span>
#include <utility>

namespace eng {

namespace {

bool usable(const ClipPtr& c) {
    return c && c->channels > 0 && c->sampleRate > 0 && c->frames() > 0;
}

constexpr float kUnit = 1.0f / 32768.0f;

// One device frame from a clip frame's samples a and the next one's b, frac of the way to b.
// CC and OUT are the clip's and the device's channels when known at compile time (0: use cc, out).
template <int CC, int OUT>
inline void put(const std::int16_t* a, const std::int16_t* b, float frac, float gain, float* o, int cc,
                int out) {
    if constexpr (CC != 0) cc = CC;
    if constexpr (OUT != 0) out = OUT;
    auto at = [&](int ch) {
        float x = float(a[ch]) * kUnit, y = float(b[ch]) * kUnit;
        return x + (y - x) * frac;
    };
    if (cc == out) {
        for (int ch = 0; ch < out; ++ch) o[ch] += at(ch) * gain;
    } else if (out == 1) {
        float sum = 0;
        for (int ch = 0; ch < cc; ++ch) sum += at(ch);
        o[0] += sum / float(cc) * gain;
    } else {
        // Mono to every channel; otherwise extra device channels repeat the clip's last one.
        for (int ch = 0; ch < out; ++ch) o[ch] += at(std::min(ch, cc - 1)) * gain;
    }
}

// Where a run of device frames reads its clip frames: `base` holds frames first..end-1.
struct Run {
    const std::int16_t* base;
    long long first, end;
};

// Device frames i.. while both clip frames each blends lie in the run and its loop pass (`off` clip
// frames behind the unwrapped position) lasts; returns the frame it stopped at. The position is worked
// out afresh for every frame, as the one-frame path does, so both give the very same samples.
template <int CC, int OUT>
int blendRun(const Run& r, int i, int frames, double pos, double off, double step, double n, float gain,
             float* out, int cc, int channels) {
    if constexpr (CC != 0) cc = CC;
    if constexpr (OUT != 0) channels = OUT;
    for (; i < frames; ++i) {
        const double q = (pos + double(i) * step) - off;
        if (q >= n) break;
        const long long k = static_cast<long long>(q);
        if (k + 1 >= r.end) break;
        const std::int16_t* a = r.base + std::size_t(k - r.first) * std::size_t(cc);
        put<CC, OUT>(a, a + cc, float(q - double(k)), gain, out + std::size_t(i) * std::size_t(channels), cc,
                     channels);
    }
    return i;
}

// A clip at the device's rate and on a whole frame: every device frame is one clip frame (the blend
// with the next is by nothing), scaled.
template <int CC, int OUT>
void copyRun(const std::int16_t* s, int count, float gain, float* out, int cc, int channels) {
    if constexpr (CC != 0 && CC == OUT) {
        // The same channels: one flat run of samples, eight at a time so that it becomes vector code.
        const std::size_t m = std::size_t(count) * std::size_t(CC);
        std::size_t j = 0;
        for (; j + 8 <= m; j += 8)
            for (std::size_t k = j; k < j + 8; ++k) out[k] += float(s[k]) * kUnit * gain;
        for (; j < m; ++j) out[j] += float(s[j]) * kUnit * gain;
        return;
    }
    if constexpr (CC != 0) cc = CC;
    if constexpr (OUT != 0) channels = OUT;
    const float zero = 0.0f;
    for (int i = 0; i < count; ++i)
        put<CC, OUT>(s + std::size_t(i) * std::size_t(cc), s + std::size_t(i) * std::size_t(cc), zero, gain,
                     out + std::size_t(i) * std::size_t(channels), cc, channels);
}

using BlendFn = int (*)(const Run&, int, int, double, double, double, double, float, float*, int, int);
using CopyFn = void (*)(const std::int16_t*, int, float, float*, int, int);

// The loops for a clip's and a device's channels: the common layouts unrolled.
std::pair<BlendFn, CopyFn> loopsFor(int cc, int channels) {
    if (cc == 1 && channels == 2) return {&blendRun<1, 2>, &copyRun<1, 2>};
    if (cc == 2 && channels == 2) return {&blendRun<2, 2>, &copyRun<2, 2>};
    if (cc == 1 && channels == 1) return {&blendRun<1, 1>, &copyRun<1, 1>};
    return {&blendRun<0, 0>, &copyRun<0, 0>};
}

// Adds `frames` device frames of a clip, read from clip position `pos` on, into `out`: a clip frame
// blended linearly with the next (the first after the last when looping), a run of frames at a time
// from the clip's samples or its stream's window.
void render(const AudioClip& clip, double pos, bool loop, float gain, float* out, int frames, int channels,
            int rate) {
    const long long n = clip.frames();
    const double nd = double(n);
    const int cc = clip.channels;
    const double step = double(clip.sampleRate) / double(rate);
    const SampleStream* stream = clip.stream.get();
    std::unique_lock<std::mutex> reading;
    if (stream) reading = std::unique_lock(stream->mutex());
    // Frames first.. on, up to want of them, as one run.
    auto read = [&](long long first, long long want) -> std::span<const std::int16_t> {
        if (stream) return stream->frames(first, want);
        want = std::min(want, n - first);
        return {clip.samples.data() + std::size_t(first) * std::size_t(cc),
                std::size_t(want) * std::size_t(cc)};
    };
    const auto [blend, copy] = loopsFor(cc, channels);
    int i = 0;
    while (i < frames) {
        const double raw = pos + double(i) * step;
        double p = raw;
        if (loop) {
            p = std::fmod(raw, nd);
        } else if (raw >= nd) {
            break;
        }
        const double off = raw - p;  // whole passes of the loop, exact
        const long long i0 = std::min(static_cast<long long>(p), n - 1);
        float* o = out + std::size_t(i) * std::size_t(channels);
        if (i0 == n - 1) {
            // The last frame blends into the first when looping, into itself otherwise.
            const std::int16_t *a = nullptr, *b = nullptr;
            std::int16_t fa[8] = {}, fb[8] = {};  // a stream's (at most 8 channels), out of its window
            if (!stream) {
                a = clip.samples.data() + std::size_t(i0) * std::size_t(cc);
                b = loop ? clip.samples.data() : a;
            } else {
                auto last = stream->frames(n - 1, 1);
                std::copy_n(last.begin(), std::min<std::size_t>(last.size(), 8), fa);
                if (loop) {
                    auto first = stream->frames(0, 1);
                    std::copy_n(first.begin(), std::min<std::size_t>(first.size(), 8), fb);
                } else {
                    std::copy_n(fa, 8, fb);
                }
                a = fa;
                b = fb;
            }
            put<0, 0>(a, b, float(p - double(i0)), gain, o, cc, channels);
            ++i;
            continue;
        }
        // As many frames as the rest of the block reads, and the one after them.
        const double last = std::min(pos + double(frames - 1) * step - off, nd - 1);
        const long long want = static_cast<long long>(last) + 2 - i0;
        auto got = read(i0, want);
        const long long have = static_cast<long long>(got.size()) / cc;
        if (have < 2) {  // a stream that cannot give them: silence
            ++i;
            continue;
        }
        if (step == 1.0 && pos == std::floor(pos) && p == double(i0)) {
            // At the device's rate on a whole frame: a straight copy up to the frame before the run's
            // last (which blends with one beyond it).
            const int count = int(std::min<long long>(frames - i, have - 1));
            copy(got.data(), count, gain, o, cc, channels);
            i += count;
            continue;
        }
        i = blend(Run{got.data(), i0, i0 + have}, i, frames, pos, off, step, nd, gain, out, cc, channels);
    }
}

}  // namespace

SoftwareMixer::VoiceId SoftwareMixer::createVoice() {
    std::lock_guard lock(mutex_);
    // Ids start at 1 and are not reused, so AudioSource can take 0 as having no voice yet.
    VoiceId id = next_++;
    voices_.emplace(id, Voice{});
    return id;
}

void SoftwareMixer::destroyVoice(VoiceId v) {
    std::lock_guard lock(mutex_);
    voices_.erase(v);
}

SoftwareMixer::Voice* SoftwareMixer::find(VoiceId v) {
    auto it = voices_.find(v);
    // Takes no lock itself: the caller must hold the mutex for as long as it uses the pointer.
    return it == voices_.end() ? nullptr : &it->second;
}

const SoftwareMixer::Voice* SoftwareMixer::find(VoiceId v) const {
    auto it = voices_.find(v);
    return it == voices_.end() ? nullptr : &it->second;
}

void SoftwareMixer::setClip(VoiceId v, ClipPtr clip) {
    std::lock_guard lock(mutex_);
    Voice* voice = find(v);
    // Setting the same clip again leaves it playing where it is.
    if (!voice || voice->clip == clip) return;
    voice->clip = std::move(clip);
    voice->playing = false;
    voice->pos = 0;
}

void SoftwareMixer::setVolume(VoiceId v, float volume) {
    std::lock_guard lock(mutex_);
    if (Voice* voice = find(v)) voice->volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

void SoftwareMixer::setGain(VoiceId v, float gain) {
    std::lock_guard lock(mutex_);
    if (Voice* voice = find(v)) voice->gain = std::isnan(gain) ? 0.0f : std::clamp(gain, 0.0f, 1.0f);
}

void SoftwareMixer::setLoop(VoiceId v, bool loop) {
    std::lock_guard lock(mutex_);
    if (Voice* voice = find(v)) voice->loop = loop;
}

void SoftwareMixer::play(VoiceId v) {
    std::lock_guard lock(mutex_);
    Voice* voice = find(v);
    if (!voice) return;
    voice->playing = usable(voice->clip);
    voice->pos = 0;
    ++voice->starts;
}

void SoftwareMixer::stop(VoiceId v) {
    std::lock_guard lock(mutex_);
    Voice* voice = find(v);
    if (!voice) return;
    voice->playing = false;
    voice->pos = 0;
    voice->oneShots.clear();
}

void SoftwareMixer::playOneShot(VoiceId v, ClipPtr clip, float volumeScale) {
    std::lock_guard lock(mutex_);
    Voice* voice = find(v);
    if (!voice || !usable(clip)) return;
    // Has no upper limit, so a one-shot may be louder than its source; mix() clamps the final sum.
    float scale = std::isnan(volumeScale) ? 0.0f : std::max(0.0f, volumeScale);
    voice->oneShots.push_back(Play{std::move(clip), 0, scale});
    while (voice->oneShots.size() > kMaxOneShots) voice->oneShots.pop_front();
}

bool SoftwareMixer::isPlaying(VoiceId v) const {
    std::lock_guard lock(mutex_);
    const Voice* voice = find(v);
    return voice && (voice->playing || !voice->oneShots.empty());
}

double SoftwareMixer::time(VoiceId v) const {
    std::lock_guard lock(mutex_);
    const Voice* voice = find(v);
    if (!voice || !voice->playing) return 0;
    return voice->pos / double(voice->clip->sampleRate);
}

std::size_t SoftwareMixer::voiceCount() const {
    std::lock_guard lock(mutex_);
    return voices_.size();
}

bool SoftwareMixer::audible() const {
    return sounds(true);
}

bool SoftwareMixer::audibleHere() const {
    return sounds(false);
}

bool SoftwareMixer::sounds(bool elsewhereToo) const {
    std::lock_guard lock(mutex_);
    for (const auto& [id, v] : voices_) {
        if (v.volume * v.gain <= 0) continue;
        if (v.playing && (elsewhereToo || !v.elsewhere)) return true;
        for (const Play& p : v.oneShots)
            if (p.scale > 0) return true;
    }
    return false;
}

std::vector<SoftwareMixer::MainClip> SoftwareMixer::playingMainClips() const {
    std::lock_guard lock(mutex_);
    std::vector<MainClip> out;
    for (const auto& [id, v] : voices_)
        if (v.playing)
            out.push_back(
                {id, v.clip, v.volume * v.gain, v.loop, v.pos / double(v.clip->sampleRate), v.starts});
    return out;
}

void SoftwareMixer::setPlayedElsewhere(VoiceId v, bool elsewhere) {
    std::lock_guard lock(mutex_);
    if (Voice* voice = find(v)) voice->elsewhere = elsewhere;
}

// The one clock step behind both mix() and advance().
void SoftwareMixer::step(Voice& v, double seconds) {
    if (v.playing) {
        const double n = double(v.clip->frames());
        v.pos += seconds * double(v.clip->sampleRate);
        if (v.pos >= n) {
            if (v.loop) {
                // Keeps the overshoot, even over several loops: with 100 frames, position 230
                // becomes 30.
                v.pos = std::fmod(v.pos, n);
            } else {
                v.playing = false;
                v.pos = 0;
            }
        }
    }
    for (Play& p : v.oneShots) p.pos += seconds * double(p.clip->sampleRate);
    std::erase_if(v.oneShots, [](const Play& p) { return p.pos >= double(p.clip->frames()); });
}

void SoftwareMixer::addVoice(const Voice& v, float* out, int frames, int channels, int rate) {
    const float level = v.volume * v.gain;
    if (level <= 0) return;
    if (v.playing && !v.elsewhere) render(*v.clip, v.pos, v.loop, level, out, frames, channels, rate);
    for (const Play& p : v.oneShots)
        render(*p.clip, p.pos, false, level * p.scale, out, frames, channels, rate);
}

void SoftwareMixer::mix(float* out, int frames, int channels, int rate) {
    if (!out || frames <= 0 || channels <= 0) return;
    const std::size_t count = std::size_t(frames) * std::size_t(channels);
    std::fill(out, out + count, 0.0f);
    if (rate <= 0) return;
    std::lock_guard lock(mutex_);
    for (auto& [id, v] : voices_) addVoice(v, out, frames, channels, rate);
    // As std::clamp, eight at a time so that it becomes vector code.
    auto clamp = [](float v) { return std::min(std::max(v, -1.0f), 1.0f); };
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8)
        for (std::size_t k = i; k < i + 8; ++k) out[k] = clamp(out[k]);
    for (; i < count; ++i) out[i] = clamp(out[i]);
    const double seconds = double(frames) / double(rate);
    for (auto& [id, v] : voices_) step(v, seconds);
}

void SoftwareMixer::advance(double seconds) {
    if (!(seconds > 0)) return;  // also refuses NaN
    std::lock_guard lock(mutex_);
    for (auto& [id, v] : voices_) step(v, seconds);
}

}  // namespace eng
