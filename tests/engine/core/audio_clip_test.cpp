// WAVE files in every sample format the decoder takes, read whole from memory and a block at a time
// from the file alike; damaged ones are refused with a reason.
#include "eng/audio_clip.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

void put32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
}
void put16(std::string& s, std::uint16_t v) {
    s += char(v & 0xFF);
    s += char(v >> 8);
}

std::string wave(int format, int channels, int bits, const std::string& data) {
    std::string fmt;
    put16(fmt, std::uint16_t(format));
    put16(fmt, std::uint16_t(channels));
    put32(fmt, 44100);
    put32(fmt, std::uint32_t(44100 * channels * bits / 8));
    put16(fmt, std::uint16_t(channels * bits / 8));
    put16(fmt, std::uint16_t(bits));
    std::string body = "WAVE";
    body += "fmt ";
    put32(body, std::uint32_t(fmt.size()));
    body += fmt;
    body += "data";
    put32(body, std::uint32_t(data.size()));
    body += data;
    std::string file = "RIFF";
    put32(file, std::uint32_t(body.size()));
    return file + body;
}

eng::ClipPtr fromMemory(const std::string& b, std::string* why) {
    return eng::decodeWav(std::span(reinterpret_cast<const unsigned char*>(b.data()), b.size()), "x", why);
}

eng::ClipPtr fromFile(const std::string& b, std::string* why) {
    // One file per test: ctest runs the tests of this file side by side.
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    auto path = (std::filesystem::temp_directory_path() / ("rb_audio_clip_" + name + ".wav")).string();
    std::ofstream(path, std::ios::binary) << b;
    auto clip = eng::decodeWavFile(path, "x", why);
    std::filesystem::remove(path);
    return clip;
}

TEST(WaveFile, EverySampleFormatDecodesToTheSameSixteenBitSamples) {
    // Full scale down, half, zero, half up, just under full up: as each format writes them.
    const std::vector<std::int16_t> expected = {-32768, -16384, 0, 16384, 32767};
    std::string pcm8, pcm16, pcm24, pcm32, f32;
    for (std::int16_t v : expected) {
        pcm8 += char(std::uint8_t(v / 256 + 128));
        put16(pcm16, std::uint16_t(v));
        std::int32_t v24 = std::int32_t(v) * 256;
        for (int i = 0; i < 3; ++i) pcm24 += char((std::uint32_t(v24) >> (8 * i)) & 0xFF);
        put32(pcm32, std::uint32_t(std::int32_t(v) * 65536));
        float f = float(v) / 32768.0f;
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        put32(f32, u);
    }
    const struct {
        const char* what;
        std::string file;
        int tolerance;  // 8-bit files hold only the top byte
    } cases[] = {
        {"8-bit", wave(1, 1, 8, pcm8), 255},  {"16-bit", wave(1, 1, 16, pcm16), 0},
        {"24-bit", wave(1, 1, 24, pcm24), 0}, {"32-bit", wave(1, 1, 32, pcm32), 0},
        {"float", wave(3, 1, 32, f32), 0},
    };
    for (const auto& c : cases) {
        for (auto decode : {fromMemory, fromFile}) {
            std::string why;
            eng::ClipPtr clip = decode(c.file, &why);
            ASSERT_TRUE(clip) << c.what << ": " << why;
            ASSERT_EQ(clip->samples.size(), expected.size()) << c.what;
            for (std::size_t i = 0; i < expected.size(); ++i)
                EXPECT_NEAR(clip->samples[i], expected[i], c.tolerance) << c.what << " sample " << i;
        }
    }
    // Out of range floats clamp rather than wrap.
    std::string loud;
    for (float f : {2.0f, -2.0f}) {
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        put32(loud, u);
    }
    eng::ClipPtr clip = fromMemory(wave(3, 1, 32, loud), nullptr);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples, (std::vector<std::int16_t>{32767, -32768}));
}

TEST(WaveFile, LongStereoFilesReadAcrossBlocksAndDamagedOnesAreRefused) {
    // More than one read block of stereo frames, every sample different.
    std::string pcm;
    std::vector<std::int16_t> expected;
    for (int i = 0; i < 70000; ++i) {
        expected.push_back(std::int16_t(i * 7 - 30000));
        put16(pcm, std::uint16_t(expected.back()));
    }
    const std::string good = wave(1, 2, 16, pcm);
    std::string why;
    eng::ClipPtr clip = fromFile(good, &why);
    ASSERT_TRUE(clip) << why;
    EXPECT_EQ(clip->channels, 2);
    EXPECT_EQ(clip->frames(), 35000);
    EXPECT_EQ(clip->samples, expected);
    EXPECT_FLOAT_EQ(clip->sample(1), float(expected[1]) / 32768.0f);

    // Cut mid-frame: the whole frames that are there play.
    clip = fromFile(good.substr(0, good.size() - 3), &why);
    ASSERT_TRUE(clip) << why;
    EXPECT_EQ(clip->frames(), 34999);

    const struct {
        const char* what;
        std::string file;
        const char* why;
    } damaged[] = {
        {"empty", "", "no RIFF/WAVE header"},
        {"not RIFF", "OggS" + good.substr(4), "no RIFF/WAVE header"},
        {"header only", good.substr(0, 12), "no fmt chunk"},
        {"no data", good.substr(0, 36), "no data chunk"},
        {"compressed", wave(2, 1, 16, pcm), "not PCM or float samples"},
        {"12-bit", wave(1, 1, 12, pcm), "unsupported sample size"},
        {"no channels", wave(1, 0, 16, pcm), "unsupported channel count or rate"},
    };
    for (const auto& d : damaged) {
        for (auto decode : {fromMemory, fromFile}) {
            std::string reason;
            EXPECT_FALSE(decode(d.file, &reason)) << d.what;
            EXPECT_EQ(reason, d.why) << d.what;
        }
    }
    EXPECT_FALSE(eng::decodeWavFile("/nonexistent/rb.wav", "x", &why));
    EXPECT_FALSE(why.empty());
}

// A long 16-bit file is read as it plays: every frame the same as the file held whole, wherever it is
// asked for (across windows, backwards, at the last frame), and silence once the file is cut short.
TEST(WaveFile, LongFilesStreamTheSameFramesAndACutFileGoesSilent) {
    const long long frames = 2 * eng::SampleStream::kWindowFrames + 123;
    std::string pcm;
    for (long long i = 0; i < frames; ++i)
        for (int ch = 0; ch < 2; ++ch) put16(pcm, std::uint16_t(std::int16_t(i * 3 + ch * 1000 - 32000)));
    const std::string file = wave(1, 2, 16, pcm);
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const auto path = (std::filesystem::temp_directory_path() / ("rb_audio_clip_" + name + ".wav")).string();
    std::ofstream(path, std::ios::binary) << file;
    std::string why;
    eng::ClipPtr whole = eng::decodeWavFile(path, "x", &why);
    eng::ClipPtr streamed = eng::openWavFile(path, "x", 1000, &why);
    ASSERT_TRUE(whole && streamed) << why;
    ASSERT_TRUE(streamed->stream);
    EXPECT_TRUE(streamed->samples.empty());
    EXPECT_EQ(streamed->frames(), frames);
    EXPECT_EQ(streamed->channels, 2);
    EXPECT_EQ(streamed->sampleRate, 44100);
    {
        std::lock_guard lock(streamed->stream->mutex());
        for (long long i : {0LL, 1LL, eng::SampleStream::kWindowFrames - 1, eng::SampleStream::kWindowFrames,
                            frames - 1, 5LL, frames / 2, 0LL}) {
            const std::int16_t* f = streamed->stream->frame(i);
            EXPECT_EQ(f[0], whole->samples[std::size_t(i) * 2]) << i;
            EXPECT_EQ(f[1], whole->samples[std::size_t(i) * 2 + 1]) << i;
        }
        // Cut after it was opened: the frames still in the window play, the rest is silence.
        std::filesystem::resize_file(path, file.size() - std::size_t(frames / 2) * 4);
        const std::int16_t* f = streamed->stream->frame(frames - 1);
        EXPECT_EQ(f[0], 0);
        EXPECT_EQ(f[1], 0);
    }

    // Short files, and long ones in other sample formats, are held whole.
    std::ofstream(path, std::ios::binary) << file;
    eng::ClipPtr held = eng::openWavFile(path, "x", file.size(), &why);
    ASSERT_TRUE(held);
    EXPECT_FALSE(held->stream);
    EXPECT_EQ(held->samples, whole->samples);
    std::ofstream(path, std::ios::binary) << wave(1, 1, 8, std::string(5000, char(128)));
    held = eng::openWavFile(path, "x", 1000, &why);
    ASSERT_TRUE(held);
    EXPECT_FALSE(held->stream);
    EXPECT_EQ(held->frames(), 5000);
    // A damaged one is refused with its reason.
    std::ofstream(path, std::ios::binary) << file.substr(0, 36);
    EXPECT_FALSE(eng::openWavFile(path, "x", 0, &why));
    EXPECT_EQ(why, "no data chunk");
    std::filesystem::remove(path);
    EXPECT_FALSE(eng::openWavFile(path, "x", 0, &why));
    EXPECT_EQ(why, "cannot be opened");
}

}  // namespace
