// [Audio][Mixer] a main clip played elsewhere (a page's own audio graph): left out of the mix but moved
// on as before, its one-shots still mixed, and what is left to mix told apart from what sounds at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "eng/audio/mixer.h"
#include "eng/audio/tone.h"

namespace {

using eng::SoftwareMixer;

eng::ClipPtr tone(float seconds, float amplitude) {
    eng::ToneParams params;
    params.seconds = seconds;
    params.amplitude = amplitude;
    params.sampleRate = 44100;
    params.frequency = 441;
    return eng::makeTone("sine", params);
}

float peak(const std::vector<float>& v) {
    float p = 0;
    for (float x : v) p = std::max(p, std::fabs(x));
    return p;
}

TEST(MixerElsewhere, TheMainClipIsLeftOutButMovesOnAndItsOneShotsSound) {
    // Two mixers told the same, one playing its music elsewhere for a while: once it mixes the music
    // again, both give the same samples.
    SoftwareMixer m, same;
    const auto music = tone(1.0f, 0.5f), click = tone(0.2f, 0.8f);
    auto voices = [&](SoftwareMixer& x) {
        auto v = x.createVoice();
        x.setClip(v, music);
        x.setLoop(v, true);
        x.setVolume(v, 0.5f);
        x.play(v);
        return v;
    };
    const auto v = voices(m), w = voices(same);
    m.setPlayedElsewhere(v, true);
    EXPECT_TRUE(m.audible());
    EXPECT_FALSE(m.audibleHere());
    EXPECT_TRUE(same.audibleHere());

    std::vector<float> out(4410), want(4410);
    m.mix(out.data(), 4410, 1, 44100);
    same.mix(want.data(), 4410, 1, 44100);
    EXPECT_EQ(peak(out), 0.0f);
    EXPECT_NEAR(m.time(v), 0.1, 1e-9);  // moved on as if mixed
    m.advance(1.05);                    // and round the loop
    same.advance(1.05);
    EXPECT_NEAR(m.time(v), 0.15, 1e-6);

    m.playOneShot(v, click, 1.0f);
    same.playOneShot(w, click, 1.0f);
    EXPECT_TRUE(m.audibleHere());
    m.mix(out.data(), 4410, 1, 44100);
    same.mix(want.data(), 4410, 1, 44100);
    EXPECT_NEAR(peak(out), 0.4f, 0.01f);  // the one-shot alone, at the voice's volume

    m.setPlayedElsewhere(v, false);
    m.mix(out.data(), 4410, 1, 44100);
    same.mix(want.data(), 4410, 1, 44100);
    EXPECT_EQ(out, want);
}

TEST(MixerElsewhere, PlayingMainClipsNameEachStartTheirLevelAndPosition) {
    SoftwareMixer m;
    auto a = m.createVoice(), b = m.createVoice();
    auto clip = tone(1.0f, 0.5f);
    m.setClip(a, clip);
    m.setClip(b, clip);
    m.setVolume(a, 0.5f);
    m.setGain(a, 0.5f);
    m.setLoop(a, true);
    EXPECT_TRUE(m.playingMainClips().empty());
    m.play(a);
    m.advance(0.25);
    auto p = m.playingMainClips();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].voice, a);
    EXPECT_EQ(p[0].clip, clip);
    EXPECT_FLOAT_EQ(p[0].level, 0.25f);
    EXPECT_TRUE(p[0].loop);
    EXPECT_NEAR(p[0].seconds, 0.25, 1e-9);
    const auto firstStart = p[0].starts;
    m.play(a);  // a restart: from the start, a new count
    p = m.playingMainClips();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_NE(p[0].starts, firstStart);
    EXPECT_EQ(p[0].seconds, 0.0);
    m.stop(a);
    EXPECT_TRUE(m.playingMainClips().empty());
}

}  // namespace
