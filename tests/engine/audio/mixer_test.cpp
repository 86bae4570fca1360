// [Audio][Mixer] output levels of known tones, resampling, one-shot and voice volumes, clamping, and
// mixing and headless advancing moving the voices on identically.
#include "eng/audio/mixer.h"

#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "eng/audio/tone.h"
#include "test_support.h"

namespace {

// A 16-bit 44.1 kHz WAVE file of `samples` (interleaved), written where the test can open it. ctest runs
// the cases side by side, each in its own process: a file of its own for each.
std::string tempWav(const std::string& tag, const std::vector<std::int16_t>& samples, int channels) {
    std::string data;
    for (std::int16_t v : samples)
        for (int shift : {0, 8}) data += char((std::uint16_t(v) >> shift) & 0xFF);
    auto le = [](std::uint32_t v, int bytes) {
        std::string s;
        for (int i = 0; i < bytes; ++i) s += char((v >> (8 * i)) & 0xFF);
        return s;
    };
    const auto cc = std::uint32_t(channels);
    const std::string file = "RIFF" + le(std::uint32_t(36 + data.size()), 4) + "WAVEfmt " + le(16, 4) +
                             le(1, 2) + le(cc, 2) + le(44100, 4) + le(44100 * 2 * cc, 4) + le(2 * cc, 2) +
                             le(16, 2) + "data" + le(std::uint32_t(data.size()), 4) + data;
    const std::string path =
        (std::filesystem::temp_directory_path() / (tag + "_" + std::to_string(::getpid()) + ".wav")).string();
    std::ofstream(path, std::ios::binary) << file;
    return path;
}

using eng::SoftwareMixer;

// At the default 441 Hz and 44100 frames a second one cycle is exactly 100 frames. Frame counts in
// the tests below follow from that.
eng::ClipPtr sine(float seconds, float amplitude, int rate = 44100, float freq = 441) {
    eng::ToneParams params;
    params.seconds = seconds;
    params.amplitude = amplitude;
    params.sampleRate = rate;
    params.frequency = freq;
    return eng::makeTone("sine", params);
}

struct Level {
    double rms = 0;
    float peak = 0;
};

// Level of one channel of an interleaved buffer.
Level level(const std::vector<float>& buf, int channels, int channel) {
    // Walks every channels-th sample starting at the channel's own offset, so n counts that
    // channel's frames. The final division needs at least one such frame: an empty buffer gives 0
    // / 0, which is NaN.
    Level l;
    std::size_t n = 0;
    for (std::size_t i = std::size_t(channel); i < buf.size(); i += std::size_t(channels), ++n) {
        l.rms += double(buf[i]) * buf[i];
        l.peak = std::max(l.peak, std::fabs(buf[i]));
    }
    l.rms = std::sqrt(l.rms / double(n));
    return l;
}

using rbtest::caseName;

struct LevelCase {
    const char* what;
    float amplitude;
    float volume;
    float oneShotScale;  // < 0: play the clip itself
    int deviceRate;
    int deviceChannels;
    float expectedPeak;
    float gain = 1;  // the listener's level on top of the volume
};
void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << c.what;
}

class MixLevel : public ::testing::TestWithParam<LevelCase> {};

TEST_P(MixLevel, AKnownToneComesOutAtTheExpectedLevel) {
    const auto& c = GetParam();
    SoftwareMixer m;
    auto v = m.createVoice();
    auto clip = sine(1.0f, c.amplitude);
    m.setVolume(v, c.volume);
    m.setGain(v, c.gain);
    if (c.oneShotScale < 0) {
        m.setClip(v, clip);
        m.play(v);
    } else {
        m.playOneShot(v, clip, c.oneShotScale);
    }
    // 4410 frames at 44100, 4800 at 48000 and 2205 at 22050: the span in seconds stays the same,
    // so one set of expectations serves each device rate.
    const int frames = c.deviceRate / 10;  // 0.1 s: a whole number of 441 Hz cycles
    std::vector<float> out(std::size_t(frames) * std::size_t(c.deviceChannels));
    m.mix(out.data(), frames, c.deviceChannels, c.deviceRate);
    for (int ch = 0; ch < c.deviceChannels; ++ch) {
        Level l = level(out, c.deviceChannels, ch);
        // The tolerance is 1% of the expected peak. The added 1e-6 keeps it above zero for the
        // silent rows, where 1% of 0 would demand an exact match.
        EXPECT_NEAR(l.peak, c.expectedPeak, c.expectedPeak * 0.01 + 1e-6) << c.what;
        // A sine's rms is its peak over the square root of 2, so a peak of 0.4 needs about 0.283.
        // Checking both catches a wave that reaches the right peak but has lost its shape. The 0.1
        // s hold 44.1 cycles, and the part cycle left over moves the rms by far less than the
        // tolerance.
        EXPECT_NEAR(l.rms, c.expectedPeak / std::sqrt(2.0), c.expectedPeak * 0.01 + 1e-6) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Audio, MixLevel,
    ::testing::Values(LevelCase{"clip at full volume, mono device", 0.5f, 1.0f, -1, 44100, 1, 0.5f},
                      LevelCase{"voice volume scales", 0.8f, 0.5f, -1, 44100, 2, 0.4f},
                      LevelCase{"one-shot scale times voice volume", 0.8f, 0.5f, 0.5f, 44100, 2, 0.2f},
                      LevelCase{"resampled to 48 kHz keeps the level", 0.5f, 1.0f, -1, 48000, 2, 0.5f},
                      LevelCase{"resampled to 22.05 kHz keeps the level", 0.5f, 1.0f, -1, 22050, 1, 0.5f},
                      LevelCase{"silent voice", 0.5f, 0.0f, -1, 44100, 1, 0.0f},
                      LevelCase{"gain times volume", 0.8f, 0.5f, -1, 44100, 1, 0.2f, 0.5f},
                      LevelCase{"gain on a one-shot", 0.8f, 1.0f, 0.5f, 44100, 2, 0.1f, 0.25f},
                      LevelCase{"gain above one is clamped", 0.5f, 1.0f, -1, 44100, 1, 0.5f, 3.0f},
                      LevelCase{"no gain is silent", 0.5f, 1.0f, -1, 44100, 1, 0.0f, 0.0f}),
    caseName<LevelCase>);

TEST(Mixer, ResamplingKeepsThePitch) {
    // 441 Hz at 44.1 kHz played on a 48 kHz device: one cycle lasts 48000 / 441 device frames.
    SoftwareMixer m;
    auto v = m.createVoice();
    m.setClip(v, sine(1.0f, 0.5f));
    m.play(v);
    std::vector<float> out(4800);
    m.mix(out.data(), 4800, 1, 48000);
    int upward = 0;
    // Counts steps from below zero to zero or above, one for each cycle. If the device rate were
    // ignored, a cycle would last 100 device frames and 4800 frames would give about 47 crossings,
    // outside the 44 plus or minus 1 allowed.
    for (std::size_t i = 1; i < out.size(); ++i) upward += out[i - 1] < 0 && out[i] >= 0;
    EXPECT_NEAR(upward, 44, 1);  // 0.1 s of 441 Hz
}

TEST(Mixer, VoicesAddAndTheSumIsClamped) {
    SoftwareMixer m;
    // The three voices play the same clip from its start, so they are in phase and their peaks add
    // to 3 * 0.5 = 1.5 before clamping.
    for (int i = 0; i < 3; ++i) {
        auto v = m.createVoice();
        m.setClip(v, sine(1.0f, 0.5f));
        m.play(v);
    }
    std::vector<float> out(4410);
    m.mix(out.data(), 4410, 1, 44100);
    Level l = level(out, 1, 0);
    EXPECT_FLOAT_EQ(l.peak, 1.0f);
    // A single 0.5 voice would have an rms of only about 0.35, so this fails if the voices replace
    // each other instead of adding.
    EXPECT_GT(l.rms, 0.6);  // 1.5 peak, flattened at 1
}

TEST(Mixer, AClipEndsInsideABlockAndTheRestIsSilent) {
    SoftwareMixer m;
    auto v = m.createVoice();
    m.setClip(v, sine(0.01f, 0.5f));  // 441 frames
    m.play(v);
    // The buffer starts at 7 so that stale content shows: mix has to overwrite the whole block,
    // including the 559 frames after the clip's end, for the zero check below to hold.
    std::vector<float> out(1000, 7.0f);
    m.mix(out.data(), 1000, 1, 44100);
    EXPECT_GT(level({out.begin(), out.begin() + 441}, 1, 0).peak, 0.4f);
    EXPECT_EQ(level({out.begin() + 441, out.end()}, 1, 0).peak, 0.0f);
    EXPECT_FALSE(m.isPlaying(v));
}

// The music is read from its file as it plays: looped across its end, resampled to the device's rate
// and spread to its channels, it sounds exactly as the clip held whole.
TEST(Mixer, AStreamedClipMixesAsTheClipHeldWhole) {
    auto tone = sine(0.9f, 0.6f, 44100, 300);  // 39,690 frames: more than two read windows
    const std::string path = tempWav("rb_mixer_streamed", tone->samples, 1);
    std::string why;
    eng::ClipPtr streamed = eng::openWavFile(path, "music", 0, &why);
    std::filesystem::remove(path);  // an open file plays on
    ASSERT_TRUE(streamed && streamed->stream) << why;

    SoftwareMixer held, read;
    auto a = held.createVoice(), b = read.createVoice();
    held.setClip(a, tone);
    read.setClip(b, streamed);
    for (auto [m, v] : {std::pair{&held, a}, std::pair{&read, b}}) {
        m->setLoop(v, true);
        m->play(v);
    }
    std::vector<float> x(2 * 4096), y(2 * 4096);
    for (int block = 0; block < 30; ++block) {  // about 2.5 s: the clip's end passes twice
        std::fill(x.begin(), x.end(), 0.0f);
        std::fill(y.begin(), y.end(), 0.0f);
        held.mix(x.data(), 4096, 2, 48000);
        read.mix(y.data(), 4096, 2, 48000);
        ASSERT_EQ(x, y) << "block " << block;
    }
    EXPECT_GT(level(y, 2, 1).peak, 0.5f);
}

// ---- mixing a run of frames at a time

// Device frames worked out one at a time from the clip's samples: what the mixer's runs of frames,
// held whole or read from a stream's window, must give sample for sample.
struct PlainVoice {
    std::vector<std::int16_t> samples;
    int cc = 1, clipRate = 44100;
    bool loop = true;
    float level = 1;
    double pos = 0;
    bool playing = true;

    void mix(float* out, int frames, int channels, int rate) {
        const long long n = static_cast<long long>(samples.size()) / cc;
        const double step = double(clipRate) / double(rate);
        for (int i = 0; playing && i < frames; ++i) {
            double p = pos + double(i) * step;
            if (loop) {
                p = std::fmod(p, double(n));
            } else if (p >= double(n)) {
                break;
            }
            long long i0 = std::min(static_cast<long long>(p), n - 1);
            long long i1 = i0 + 1 < n ? i0 + 1 : (loop ? 0 : n - 1);
            float frac = float(p - double(i0));
            auto at = [&](int ch) {
                float a = float(samples[std::size_t(i0 * cc + ch)]) * (1.0f / 32768.0f);
                float b = float(samples[std::size_t(i1 * cc + ch)]) * (1.0f / 32768.0f);
                return a + (b - a) * frac;
            };
            float* o = out + std::size_t(i) * std::size_t(channels);
            if (cc == channels) {
                for (int ch = 0; ch < channels; ++ch) o[ch] = 0.0f + at(ch) * level;
            } else if (channels == 1) {
                float sum = 0;
                for (int ch = 0; ch < cc; ++ch) sum += at(ch);
                o[0] = 0.0f + sum / float(cc) * level;
            } else {
                for (int ch = 0; ch < channels; ++ch) o[ch] = 0.0f + at(std::min(ch, cc - 1)) * level;
            }
        }
        if (!playing) return;
        pos += double(frames) / double(rate) * double(clipRate);
        if (pos >= double(n)) {
            if (loop) {
                pos = std::fmod(pos, double(n));
            } else {
                playing = false;
            }
        }
    }
};

struct RunCase {
    const char* what;
    int clipChannels;
    int deviceRate;
    int deviceChannels;
    int block;
    bool loop = true;
};
void PrintTo(const RunCase& c, std::ostream* os) {
    *os << c.what;
}

class MixRuns : public ::testing::TestWithParam<RunCase> {};

// Across the loop's seam, the read window's edges and the clip's end, at the clip's own rate (copied)
// or another (resampled), a clip held whole and the same clip streamed from its file both sound exactly
// as frames worked out one at a time.
TEST_P(MixRuns, HeldAndStreamedClipsGiveThePlainSamples) {
    const auto& c = GetParam();
    const int cc = c.clipChannels;
    const long long frames = 2 * eng::SampleStream::kWindowFrames + 7023;  // two windows and a part
    auto held = std::make_shared<eng::AudioClip>();
    held->name = "tone";
    held->channels = cc;
    held->sampleRate = 44100;
    for (long long i = 0; i < frames; ++i)
        for (int ch = 0; ch < cc; ++ch)
            held->samples.push_back(
                eng::toSample(0.6f * float(std::sin(2 * 3.14159265 * 300 * double(i) / 44100 + ch))));
    const std::string path = tempWav("rb_mixer_runs_" + std::to_string(cc), held->samples, cc);
    std::string why;
    eng::ClipPtr streamed = eng::openWavFile(path, "music", 0, &why);
    std::filesystem::remove(path);
    ASSERT_TRUE(streamed && streamed->stream) << why;

    SoftwareMixer mixer;
    auto a = mixer.createVoice();
    SoftwareMixer other;  // the streamed clip alone
    auto s = other.createVoice();
    for (auto [m, v, clip] : {std::tuple{&mixer, a, eng::ClipPtr(held)}, std::tuple{&other, s, streamed}}) {
        m->setClip(v, clip);
        m->setLoop(v, c.loop);
        m->setVolume(v, 0.7f);
        m->play(v);
    }
    PlainVoice plain{held->samples, cc, 44100, c.loop, 0.7f};
    const int ch = c.deviceChannels;
    std::vector<float> x(std::size_t(c.block * ch)), y(x.size()), want(x.size());
    // Long enough for the clip's end to pass twice.
    const int blocks = int(2.2 * double(frames) * c.deviceRate / 44100 / c.block) + 1;
    for (int block = 0; block < blocks; ++block) {
        std::fill(want.begin(), want.end(), 0.0f);
        plain.mix(want.data(), c.block, ch, c.deviceRate);
        mixer.mix(x.data(), c.block, ch, c.deviceRate);
        other.mix(y.data(), c.block, ch, c.deviceRate);
        ASSERT_EQ(x, want) << "held whole, block " << block;
        ASSERT_EQ(y, want) << "streamed, block " << block;
    }
    EXPECT_EQ(mixer.isPlaying(a), c.loop);
    EXPECT_EQ(other.isPlaying(s), c.loop);
}

INSTANTIATE_TEST_SUITE_P(
    Audio, MixRuns,
    ::testing::Values(RunCase{"stereo resampled to 48 kHz", 2, 48000, 2, 1024},
                      RunCase{"stereo at its own rate, copied", 2, 44100, 2, 1024},
                      RunCase{"mono to stereo at its own rate in odd blocks", 1, 44100, 2, 1000},
                      RunCase{"mono to stereo resampled", 1, 48000, 2, 4096},
                      RunCase{"stereo onto a mono device", 2, 48000, 1, 1024},
                      RunCase{"three channels onto stereo, downsampled", 3, 22050, 2, 777},
                      RunCase{"blocks longer than a read window", 2, 44100, 2, 20000},
                      RunCase{"played once to its end", 2, 48000, 2, 1024, false},
                      RunCase{"played once at its own rate", 1, 44100, 1, 4096, false}),
    caseName<RunCase>);

// Audible: what a page's sound output rests on. A voice turned down to nothing, or a one-shot at no
// volume, is silence; a played-out clip is too.
TEST(Mixer, AudibleOnlyWhileSomethingSoundsAboveNothing) {
    SoftwareMixer m;
    EXPECT_FALSE(m.audible());
    auto music = m.createVoice();
    m.setClip(music, sine(0.01f, 0.5f));
    m.play(music);
    EXPECT_TRUE(m.audible());
    m.setGain(music, 0);
    EXPECT_FALSE(m.audible()) << "music turned down to nothing";
    m.setGain(music, 1);
    m.setVolume(music, 0);
    EXPECT_FALSE(m.audible()) << "a voice faded out";
    m.setVolume(music, 1);
    auto clicks = m.createVoice();
    m.playOneShot(clicks, sine(0.5f, 0.5f), 0);
    std::vector<float> out(2000);
    m.mix(out.data(), 1000, 2, 44100);  // the music's 441 frames played out
    EXPECT_FALSE(m.audible()) << "only a one-shot at no volume left";
    m.playOneShot(clicks, sine(0.5f, 0.5f), 1);
    EXPECT_TRUE(m.audible());
}

// Mixing in device blocks and advancing by the same spans give the same state at every step.
TEST(Mixer, MixingAndAdvancingMoveVoicesOnIdentically) {
    SoftwareMixer mixed, advanced;
    // Both mixers get the same voices in the same order, and the ids come back in that order. The
    // comparison pairs a[i] with b[i] by position, so it doesn't need the ids themselves to be
    // equal.
    auto setup = [](SoftwareMixer& m) {
        auto once = m.createVoice();
        m.setClip(once, sine(0.3f, 0.5f));
        m.play(once);
        auto looped = m.createVoice();
        // A loop of 0.07 s goes round about six times in the run, and its 22050 rate differs from
        // the device's 48000, so wrapping and rate conversion are both compared.
        m.setClip(looped, sine(0.07f, 0.5f, 22050));
        m.setLoop(looped, true);
        m.play(looped);
        auto shots = m.createVoice();
        m.playOneShot(shots, sine(0.2f, 0.5f), 1);
        m.playOneShot(shots, sine(0.25f, 0.5f, 48000), 1);
        return std::vector{once, looped, shots};
    };
    auto a = setup(mixed), b = setup(advanced);
    std::vector<float> out(512 * 2);
    bool sawEnd = false;
    for (int block = 0; block < 40; ++block) {  // 0.43 s
        mixed.mix(out.data(), 512, 2, 48000);
        advanced.advance(512.0 / 48000.0);
        for (std::size_t i = 0; i < a.size(); ++i) {
            ASSERT_EQ(mixed.isPlaying(a[i]), advanced.isPlaying(b[i])) << "block " << block << " voice " << i;
            // The times are compared for exact equality, not nearness, so mix and advance must
            // arrive at the same double after each block. A rounding difference between the two
            // paths fails at the first block where it appears.
            ASSERT_EQ(mixed.time(a[i]), advanced.time(b[i])) << "block " << block << " voice " << i;
        }
        // Guards the test itself: the 0.3 s clip is 14400 device frames, or 28.1 blocks, so it
        // must end within the 40 blocks. Otherwise the loop would never have compared a voice that
        // finishes.
        sawEnd = sawEnd || !mixed.isPlaying(a[0]);
    }
    EXPECT_TRUE(sawEnd);
    EXPECT_TRUE(mixed.isPlaying(a[1]));
    EXPECT_FALSE(mixed.isPlaying(a[2]));
}

TEST(Mixer, BadRequestsAreHarmless) {
    SoftwareMixer m;
    auto v = m.createVoice();
    m.setClip(v, sine(1.0f, 0.5f));
    m.play(v);
    std::vector<float> out(64, 3.0f);
    m.mix(out.data(), 32, 2, 0);  // no rate: silence, no time passes
    // Reading the buffer as one channel covers all 64 samples. They were 3, so a peak of 0 means
    // mix cleared both channels even without a usable rate.
    EXPECT_EQ(level(out, 1, 0).peak, 0.0f);
    m.mix(nullptr, 32, 2, 44100);
    m.mix(out.data(), -5, 2, 44100);
    m.advance(std::nan(""));
    m.advance(-1);
    // The voice has been playing since before the calls above. Its time must still be 0 after the
    // zero rate, null buffer, negative frame count, NaN and negative span.
    EXPECT_EQ(m.time(v), 0.0);
    m.setVolume(v, std::nanf(""));
    m.play(12345);  // unknown voice
    EXPECT_FALSE(m.isPlaying(12345));
    auto shot = sine(0.5f, 0.1f, 8000);
    for (int i = 0; i < 1000; ++i) m.playOneShot(v, shot, 1);  // a burst is capped
    m.stop(v);
    m.destroyVoice(v);
    EXPECT_EQ(m.voiceCount(), 0u);
}

TEST(Mixer, ADeviceThreadCanMixWhileTheGameChangesVoices) {
    SoftwareMixer m;
    auto clip = sine(0.05f, 0.3f);
    // Atomic because the device thread reads it while this thread writes it.
    std::atomic<bool> done{false};
    std::thread device([&] {
        std::vector<float> out(256 * 2);
        while (!done) {
            m.mix(out.data(), 256, 2, 48000);
            // A device asks again only when its buffer runs low.
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });
    for (int i = 0; i < 600; ++i) {
        auto v = m.createVoice();
        m.setClip(v, clip);
        m.play(v);
        m.playOneShot(v, clip, 0.5f);
        m.setVolume(v, float(i % 10) / 10);
        (void)m.isPlaying(v);
        // Keeps the voices where i is divisible by 3, which is 200 of the 600. The count at the
        // end includes voices whose 0.05 s clip may have run out, so it doesn't depend on how the
        // threads were timed.
        if (i % 3) m.destroyVoice(v);
    }
    // Must come before join, which would otherwise wait forever on the loop.
    done = true;
    device.join();
    EXPECT_EQ(m.voiceCount(), 200u);
}

TEST(Tone, ToneClipsHaveTheirLengthPeakAndRepeatableNoise) {
    eng::ToneParams params;
    params.seconds = 0.5f;
    params.amplitude = 0.25f;
    params.sampleRate = 8000;
    auto s = eng::makeTone("s", params);
    EXPECT_EQ(s->frames(), 4000);
    EXPECT_NEAR(s->length(), 0.5, 1e-9);
    float peak = 0;
    for (std::size_t i = 0; i < s->samples.size(); ++i) peak = std::max(peak, std::fabs(s->sample(i)));
    EXPECT_NEAR(peak, 0.25f, 1e-3f);

    params.wave = eng::Waveform::Noise;
    params.fadeSeconds = 0.1f;
    auto n1 = eng::makeTone("n", params), n2 = eng::makeTone("n", params);
    EXPECT_EQ(n1->samples, n2->samples);
    EXPECT_EQ(n1->sample(0), 0.0f);  // faded in
    for (std::size_t i = 0; i < n1->samples.size(); ++i) ASSERT_LE(std::fabs(n1->sample(i)), 0.25f);
    params.seed = 7;
    EXPECT_NE(eng::makeTone("n", params)->samples, n1->samples);

    // Lengths out of range are pulled in rather than allocating without bound.
    params.seconds = 1e9f;
    EXPECT_NEAR(eng::makeTone("long", params)->length(), eng::kMaxToneSeconds, 1e-6);
    params.seconds = std::nanf("");
    EXPECT_EQ(eng::makeTone("nan", params)->frames(), 0);
}

}  // namespace
