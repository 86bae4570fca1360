// [Audio][Source] playing state through headless frames: clip end, loop, one-shots, stop, volume,
// and a source's voice going with its object.
#include "eng/audio/audio_source.h"
#include "eng/audio/audio_system.h"
#include "eng/audio/tone.h"
#include "eng/log.h"
#include "test_support.h"

namespace {

using eng::AudioSource;
using eng::ClipPtr;

ClipPtr tone(const char* name, float seconds) {
    eng::ToneParams params;
    params.seconds = seconds;
    return eng::makeTone(name, params);
}

class Source : public rbtest::EngineTest {
protected:
    AudioSource* src = nullptr;
    ClipPtr music = tone("music", 2.0f);
    ClipPtr blip = tone("blip", 0.1f);

    void SetUp() override {
        scene([this](eng::Scene& s) { src = &s.createObject("Speaker").addComponent<AudioSource>(); });
    }
    eng::SoftwareMixer& mixer() { return engine.subsystem<eng::AudioSystem>().mixer(); }
};

TEST_F(Source, ANonLoopingClipStopsPlayingWhenItHasPlayed) {
    src->setClip(tone("half", 0.5f));
    src->play();
    EXPECT_TRUE(src->isPlaying());
    EXPECT_EQ(src->time(), 0.0);
    frames(29);  // 0.483 s
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), 29 * double(dt), 1e-4);
    frames(2);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(src->time(), 0.0);
    // Audio runs on real time: a paused game still hears its sounds end.
    engine.setTimeScale(0);
    src->play();
    frames(31);
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(Source, ALoopingClipKeepsPlayingAndWraps) {
    src->setClip(tone("half", 0.5f));
    src->setLoop(true);
    src->play();
    frames(100);  // 1.667 s: three times round and a bit
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), 100 * double(dt) - 1.5, 1e-4);
    src->setLoop(false);
    frames(30);
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(Source, PlayOneShotSoundsWithoutChangingTheSourcesClip) {
    src->setClip(music);
    src->playOneShot(blip);
    EXPECT_EQ(src->clip(), music);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_EQ(src->time(), 0.0);  // the clip itself is not playing
    frames(7);                    // 0.117 s: the blip is over
    EXPECT_FALSE(src->isPlaying());

    // Over a playing clip: the clip goes on from where it was.
    src->play();
    frames(30);
    src->playOneShot(blip, 0.5f);
    frames(30);
    EXPECT_NEAR(src->time(), 60 * double(dt), 1e-4);
    EXPECT_EQ(src->clip(), music);
}

TEST_F(Source, StopCutsTheClipAndEveryOneShot) {
    src->setClip(music);
    src->play();
    src->playOneShot(music);
    src->playOneShot(blip);
    frames(3);
    src->stop();
    EXPECT_FALSE(src->isPlaying());
    frames(3);
    EXPECT_FALSE(src->isPlaying());
    // Stop then play, as the audio service does for each interface sound: the new sound starts over.
    src->play();
    frames(3);
    src->stop();
    src->play();
    EXPECT_EQ(src->time(), 0.0);
    EXPECT_TRUE(src->isPlaying());
}

TEST_F(Source, VolumeIsClampedToZeroToOne) {
    for (auto [set, want] : {std::pair{0.25f, 0.25f}, {1.5f, 1.0f}, {-0.2f, 0.0f}, {1.0f, 1.0f}}) {
        src->setVolume(set);
        EXPECT_EQ(src->volume(), want) << set;
    }
    // A fade that adds past 1 lands on 1, one that subtracts past 0 lands on 0.
    src->setVolume(0.95f);
    src->setVolume(src->volume() + 10 * dt);
    EXPECT_EQ(src->volume(), 1.0f);
    src->setVolume(0.05f - 10 * dt);
    EXPECT_EQ(src->volume(), 0.0f);
}

TEST_F(Source, NothingToPlayMeansNotPlaying) {
    src->play();  // no clip
    EXPECT_FALSE(src->isPlaying());
    src->setClip(eng::makeSilence("empty", 0));
    src->setLoop(true);
    src->play();
    frames(2);
    EXPECT_FALSE(src->isPlaying());
    src->playOneShot(nullptr);
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(Source, HidingASourceSilencesItAndAHiddenSourceRefusesToPlay) {
    src->setClip(music);
    src->play();
    src->gameObject().setActive(false);
    EXPECT_FALSE(src->isPlaying());
    eng::LogCapture log;
    src->play();
    src->playOneShot(blip);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(log.count(eng::LogLevel::Warning,
                        "Speaker (AudioSource): not played, the source is disabled or inactive."),
              2);
}

TEST_F(Source, ChangingTheClipStopsTheOldOne) {
    src->setClip(music);
    src->play();
    src->setClip(tone("other", 1.0f));
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(Source, ADestroyedSourceTakesItsVoiceWithIt) {
    src->setClip(music);
    src->play();
    EXPECT_EQ(mixer().voiceCount(), 1u);
    src->gameObject().destroy();
    frame();
    EXPECT_EQ(mixer().voiceCount(), 0u);
}

TEST_F(Source, PlayOnAwakeStartsWhenTheObjectIsShown) {
    auto& go = engine.createObject("Later");
    go.setActive(false);
    auto& s = go.addComponent<AudioSource>();
    s.setClip(music);
    s.playOnAwake = true;
    EXPECT_FALSE(s.isPlaying());
    go.setActive(true);
    EXPECT_TRUE(s.isPlaying());
}

TEST_F(Source, WithTheDeviceClockFramesLeaveTheVoicesToTheDevice) {
    auto& sys = engine.subsystem<eng::AudioSystem>();
    sys.setDeviceClock(true);
    src->setClip(blip);
    src->play();
    frames(30);
    EXPECT_TRUE(src->isPlaying());
    std::vector<float> out(4410 * 2 + 2);
    sys.mixer().mix(out.data(), 4411, 2, 44100);  // one frame past the clip's end
    EXPECT_FALSE(src->isPlaying());
}

}  // namespace
