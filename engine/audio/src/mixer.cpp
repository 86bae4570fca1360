#include "eng/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace eng {

namespace {

bool usable(const ClipPtr& c) {
    return c && c->channels > 0 && c->sampleRate > 0 && c->frames() > 0;
}

// Adds `frames` device frames of a clip, read from clip position `pos` on, into `out`.
void render(const AudioClip& clip, double pos, bool loop, float gain, float* out, int frames, int channels,
            int rate) {
    const long long n = clip.frames();
    const int cc = clip.channels;
    const double step = double(clip.sampleRate) / double(rate);
    const std::int16_t* s = clip.samples.data();
    const SampleStream* stream = clip.stream.get();
    std::unique_lock<std::mutex> reading;
    if (stream) reading = std::unique_lock(stream->mutex());
    std::int16_t fa[8], fb[8];  // a streamed clip's two frames, copied out of its window
    constexpr float kUnit = 1.0f / 32768.0f;
    for (int i = 0; i < frames; ++i) {
        double p = pos + double(i) * step;
        if (loop) {
            p = std::fmod(p, double(n));
        } else if (p >= double(n)) {
            break;
        }
        long long i0 = std::min(static_cast<long long>(p), n - 1);
        long long i1 = i0 + 1 < n ? i0 + 1 : (loop ? 0 : n - 1);
        float frac = float(p - double(i0));
        const std::int16_t *sa = fa, *sb = fb;
        if (stream) {
            std::copy_n(stream->frame(i0), cc, fa);
            std::copy_n(stream->frame(i1), cc, fb);
        } else {
            sa = s + i0 * cc;
            sb = s + i1 * cc;
        }
        auto at = [&](int ch) {
            float a = float(sa[ch]) * kUnit, b = float(sb[ch]) * kUnit;
            return a + (b - a) * frac;
        };
        float* o = out + std::size_t(i) * std::size_t(channels);
        if (cc == channels) {
            for (int ch = 0; ch < channels; ++ch) o[ch] += at(ch) * gain;
        } else if (channels == 1) {
            float sum = 0;
            for (int ch = 0; ch < cc; ++ch) sum += at(ch);
            o[0] += sum / float(cc) * gain;
        } else {
            // Mono to every channel; otherwise extra device channels repeat the clip's last one.
            for (int ch = 0; ch < channels; ++ch) o[ch] += at(std::min(ch, cc - 1)) * gain;
        }
    }
}

}  // namespace

SoftwareMixer::VoiceId SoftwareMixer::createVoice() {
    std::lock_guard lock(mutex_);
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
    return it == voices_.end() ? nullptr : &it->second;
}

const SoftwareMixer::Voice* SoftwareMixer::find(VoiceId v) const {
    auto it = voices_.find(v);
    return it == voices_.end() ? nullptr : &it->second;
}

void SoftwareMixer::setClip(VoiceId v, ClipPtr clip) {
    std::lock_guard lock(mutex_);
    Voice* voice = find(v);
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
    for (std::size_t i = 0; i < count; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
    const double seconds = double(frames) / double(rate);
    for (auto& [id, v] : voices_) step(v, seconds);
}

void SoftwareMixer::advance(double seconds) {
    if (!(seconds > 0)) return;  // also refuses NaN
    std::lock_guard lock(mutex_);
    for (auto& [id, v] : voices_) step(v, seconds);
}

}  // namespace eng
