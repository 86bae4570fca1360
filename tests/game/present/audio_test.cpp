// [Present][Audio] The audio service: cut-off by stopping first, play-once keeping the source's clip,
// the music fades, the restarts of the looping sounds and the rolling-ball rotation.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "eng/audio/audio_source.h"
#include "eng/audio/tone.h"
#include "eng/resources.h"
#include "present/AudioManager.h"
#include "temp_dir.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// Tests the audio service on real sources, with short generated tones as clips and a silent WAVE
// file in a temporary resource root as the music. The fixture builds the service's object and its
// child sources, lets the editor set-up hand them out, then runs a frame before the test body. The
// tests drive the service by its calls and by stepping frames, and judge it by what each source
// does (playing, position, volume, clip) and by the log lines. Music tests also step the
// shown-frame and arrival signals by hand, since the service waits for both.
eng::ClipPtr tone(const char* name, float seconds) {
    eng::ToneParams p;
    p.seconds = seconds;
    return eng::makeTone(name, p);
}

// A mono 16-bit WAVE file of silence.
void writeWav(const fs::path& path, float seconds) {
    // At 16 bits a sample takes two bytes: 5 seconds at 8000 Hz are 40000 frames and 80000 bytes
    // of data.
    const std::uint32_t rate = 8000, frames = static_cast<std::uint32_t>(seconds * rate), data = frames * 2;
    std::vector<std::uint8_t> b;
    // WAVE numbers are little-endian, so the low byte goes first whatever the byte order of the
    // machine.
    auto u32 = [&](std::uint32_t v) {
        for (int s = 0; s < 32; s += 8) b.push_back(std::uint8_t(v >> s));
    };
    auto u16 = [&](std::uint16_t v) {
        b.push_back(std::uint8_t(v));
        b.push_back(std::uint8_t(v >> 8));
    };
    // Copies exactly four characters, so a chunk name goes in without its terminating zero and
    // must have four characters.
    auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
    tag("RIFF");
    // The RIFF size leaves out its own 8-byte head: the header is 44 bytes, so 36 remain plus the
    // data, 80036 for 80000 bytes of samples.
    u32(36 + data);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    // Format 1 is plain PCM, followed by one channel. The byte rate and block size below follow
    // from that and must change with it.
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    tag("data");
    u32(data);
    b.resize(b.size() + data, 0);
    // The stream is a temporary, so the file is flushed and closed when this statement ends and
    // can be loaded straight after.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// One service with its nine sources: five named ones, three for the balls and a typewriter source
// wired by hand. The resource root is shared by the whole process, so the fixture swaps it for a
// temporary folder and puts it back.
class AudioTest : public rbtest::EngineTest {
protected:
    eng::LogCapture log;
    rb::AudioManager* audio = nullptr;
    // Read while the fixture is constructed, before SetUp points the root elsewhere.
    std::string oldRoot = eng::Resources::root();
    fs::path assets;

    void SetUp() override {
        assets = rbtest::freshTempDir("rb_audio_");
        fs::create_directories(assets / "Music");
        writeWav(assets / "Music" / "Marked.wav", 5.0f);
        eng::Resources::setRoot(assets.string());
        scene([&](eng::Scene& s) {
            auto& o = s.createObject("Audio");
            audio = &o.addComponent<rb::AudioManager>();
            // The order of the names matters: the editor set-up hands the sources out by their
            // place in the hierarchy, the first five to the single roles and the rest to the
            // balls.
            for (const char* n : {"Noise", "UI", "Level", "Anim", "Music", "Ball0", "Ball1", "Ball2"}) {
                auto& src = o.createChild(n).addComponent<eng::AudioSource>();
                src.setClip(tone(n, 3.0f));
                src.setLoop(std::string_view(n).starts_with("Ball") || std::string_view(n) == "Noise");
            }
            audio->editorSetup();
            // Added after the editor set-up has run, so it does not end up as a fourth ball
            // source.
            auto& writer = o.createChild("Writer").addComponent<eng::AudioSource>();
            writer.setClip(tone("writer", 3.0f));
            audio->typeWriterSource = &writer;
            // Index 0 long, index 1 short: a cut-off shows as silence once the short one is over.
            audio->uiClips = audio->levelClips =
                audio->animSound = {tone("long", 1.0f), tone("short", 0.05f)};
        });
        frame();
    }
    void TearDown() override {
        eng::Resources::setRoot(oldRoot);
        fs::remove_all(assets);
    }
    eng::AudioSource& ball(int i) { return *audio->ballMoveSource.at(std::size_t(i)); }
};

// Guards the link between hierarchy and role. Moving a child of the audio object would swap sounds
// without an error, so the names are checked role by role.
TEST_F(AudioTest, TheEditorSetUpTakesTheSourcesInHierarchyOrder) {
    auto name = [](const eng::Ref<eng::AudioSource>& s) { return s->gameObject().name(); };
    EXPECT_EQ(name(audio->backRunNoise), "Noise");
    EXPECT_EQ(name(audio->uiSource), "UI");
    EXPECT_EQ(name(audio->levelSource), "Level");
    EXPECT_EQ(name(audio->animAudioSource), "Anim");
    EXPECT_EQ(name(audio->musicSource), "Music");
    ASSERT_EQ(audio->ballMoveSource.size(), 3u);
    EXPECT_EQ(name(audio->ballMoveSource[2]), "Ball2");
}

// Runs the same check on three kinds of sound. Six frames are about a tenth of a second: shorter
// than the long clip of 1 second, longer than the short one of 0.05. If the long clip were still
// mixed under the short one, the source would still be playing after the second wait.
TEST_F(AudioTest, ANewSoundCutsOffTheLastOfItsKindAndLeavesTheSourcesClip) {
    struct Kind {
        std::function<void(int)> play;
        eng::AudioSource* source;
        const char* line;
    };
    // A lambda cannot capture a member by its name, so the pointer is copied to a local first.
    rb::AudioManager* a = audio;
    const Kind kinds[] = {
        {[a](int x) { a->UISound(x); }, a->uiSource.get(), "<color=#44AA44>UI sound </color>"},
        {[a](int x) { a->LevelSound(x); }, a->levelSource.get(), "<color=#44AA44>Level sound </color>"},
        {[a](int x) { a->AnimSoundPlay(x); }, a->animAudioSource.get(),
         "<color=#44AA44>Amin sound </color>"}};
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.line);
        eng::AudioSource& src = *k.source;
        eng::ClipPtr own = src.clip();
        log.clear();
        k.play(0);
        frames(6);
        EXPECT_TRUE(src.isPlaying());  // the long one alone sounds on
        k.play(1);
        // The sound is played once over the source without being assigned to it, so the source's
        // own clip is the same as before.
        EXPECT_EQ(src.clip(), own);
        frames(6);
        EXPECT_FALSE(src.isPlaying()) << "the long sound was not cut off";
        // Compares the whole log since the clear, so an extra line from the service would fail
        // here too.
        EXPECT_EQ(log.texts(),
                  (std::vector<std::string>{std::string(k.line) + "0", std::string(k.line) + "1"}));
    }
    // The list holds two clips, so 7 is out of range and is answered with a log line.
    audio->UISound(7);
    EXPECT_TRUE(log.containsSubstring("no UI clip 7"));
}

TEST_F(AudioTest, MusicFadesInFromSilenceAndPlayingItAgainStartsOver) {
    eng::AudioSource& music = *audio->musicSource;
    audio->MusicPlay(3);
    EXPECT_TRUE(log.contains("<color=#44AA44>MusicPlay sound </color>"));
    ASSERT_TRUE(music.isPlaying());
    ASSERT_TRUE(music.clip());
    EXPECT_EQ(music.clip()->name, rb::AudioManager::kMusicPath);
    // Checked before a frame has run: the fade has to begin near silence at the call itself, not
    // on the next update.
    EXPECT_LT(music.volume(), 0.2f);
    frames(3);
    EXPECT_GT(music.volume(), 0.3f);
    EXPECT_LT(music.volume(), 1.0f);
    frames(4);  // about a tenth of a second in all
    EXPECT_FLOAT_EQ(music.volume(), 1.0f);

    // Lets the position move well past the 0.05 allowed below, so that a restart can be told from
    // playing on.
    frames(30);
    EXPECT_GT(music.time(), 0.5);
    audio->MusicPlay(0);
    EXPECT_LT(music.time(), 0.05);
    EXPECT_LT(music.volume(), 0.2f);
    frames(8);
    EXPECT_FLOAT_EQ(music.volume(), 1.0f);
}

// The game's start leaves the music for after the next shown frame; the page's music comes later still,
// over the network. A missing one is told once: at once when it is known missing, else when it fails.
TEST_F(AudioTest, TheStartsMusicWaitsForAShownFrameAndForThePagesFetch) {
    const std::string path = rb::AudioManager::kMusicPath;
    eng::AudioSource& music = *audio->musicSource;
    // Makes the engine count shown frames, so the updates run by frames() do not pass for one
    // until framePresented() is called.
    engine.setShowsFrames();
    audio->LoadMusicAfterAFrame();
    // Marks the file as still on its way, although it already lies in the folder. This keeps the
    // second wait apart from the first.
    eng::Resources::expectLater(path);
    audio->MusicPlay();
    frames(3);
    EXPECT_FALSE(music.isPlaying()) << "loaded before a frame was shown";
    engine.framePresented();
    frames(3);
    EXPECT_FALSE(music.isPlaying()) << "played before it arrived";
    eng::Resources::arrived(path);
    frames(2);
    ASSERT_TRUE(music.isPlaying());
    EXPECT_EQ(music.clip()->name, path);
    frames(20);
    EXPECT_FLOAT_EQ(music.volume(), 1.0f);
    EXPECT_FALSE(log.containsSubstring("not found"));
}

TEST_F(AudioTest, MusicThatNeverArrivesIsToldOnceAndTheMenuStaysSilent) {
    const std::string path = rb::AudioManager::kMusicPath;
    // With the file gone, the arrival signal below ends the wait but finds nothing to load, which
    // is how a failed fetch looks.
    fs::remove(assets / "Music" / "Marked.wav");
    eng::AudioSource& music = *audio->musicSource;
    engine.setShowsFrames();
    audio->LoadMusicAfterAFrame();
    eng::Resources::expectLater(path);
    audio->MusicPlay();
    engine.framePresented();
    frames(3);
    EXPECT_FALSE(log.containsSubstring("not found")) << "told missing while still on its way";
    eng::Resources::arrived(path);  // the fetch failed
    frames(3);
    EXPECT_FALSE(music.isPlaying());
    // A second round of stop and play must not repeat the message, so the count below covers both
    // attempts.
    audio->MusicStop();
    audio->MusicPlay();
    engine.framePresented();
    frames(3);
    int told = 0;
    for (const auto& l : log.texts()) told += l.find("not found under") != std::string::npos;
    EXPECT_EQ(told, 1);
}

TEST_F(AudioTest, MusicFadesOutAndStopsEvenAcrossASceneChange) {
    eng::AudioSource& music = *audio->musicSource;
    audio->MusicPlay();
    frames(8);
    // Keeps the audio object alive when the next scene replaces this one. The fade has to go on
    // with it, not with the scene.
    engine.dontDestroyOnLoad(audio->gameObject());
    audio->MusicStop();
    EXPECT_TRUE(log.contains("<color=#44AA44>MusicStop sound </color>"));
    scene([](eng::Scene& s) { s.createObject("Elsewhere"); });
    frames(2);
    EXPECT_TRUE(music.isPlaying());
    EXPECT_LT(music.volume(), 1.0f);
    frames(6);
    EXPECT_FLOAT_EQ(music.volume(), 0.0f);
    EXPECT_FALSE(music.isPlaying());
}

// The new fade-in has to end the old fade-out. Were both left running, the old one would stop the
// music when it finished; 20 frames are long enough for that to show.
TEST_F(AudioTest, MusicStartedDuringAFadeOutPlaysOn) {
    eng::AudioSource& music = *audio->musicSource;
    audio->MusicPlay();
    frames(8);
    audio->MusicStop();
    frames(2);
    audio->MusicPlay();
    frames(20);
    EXPECT_TRUE(music.isPlaying());
    EXPECT_FLOAT_EQ(music.volume(), 1.0f);
}

// After 30 frames the position is past 0.4 seconds, so a value under 0.01 right after the second
// play proves a restart. Two plays and one stop for each source give the log counts at the end.
TEST_F(AudioTest, TheRunNoiseAndTheTypewriterRestartFromTheirBeginning) {
    struct Loop {
        std::function<void()> play, stop;
        eng::AudioSource* source;
    };
    rb::AudioManager* a = audio;
    for (const Loop& l :
         {Loop{[a] { a->RunNoisePlay(); }, [a] { a->RunNoiseStop(); }, a->backRunNoise.get()},
          Loop{[a] { a->WriterSourcePlay(); }, [a] { a->WriterSourceStop(); }, a->typeWriterSource.get()}}) {
        eng::AudioSource& src = *l.source;
        l.play();
        frames(30);
        EXPECT_GT(src.time(), 0.4);
        l.play();
        EXPECT_LT(src.time(), 0.01);
        EXPECT_TRUE(src.isPlaying());
        l.stop();
        EXPECT_FALSE(src.isPlaying());
    }
    EXPECT_EQ(log.count("<color=#44AA44>Run noise sound play.</color>"), 2);
    EXPECT_EQ(log.count("<color=#44AA44>Run noise sound stop.</color>"), 1);
    EXPECT_EQ(log.count("<color=#44AA44>Writer play sound </color>"), 2);
    EXPECT_EQ(log.count("<color=#44AA44>Writer stop sound </color>"), 1);
}

// The rotation steps first and plays after: from 2 it wraps to 0, then goes to 1 and 2. The action
// returned by the first call does not remember ball 0; when invoked it reads the index of that
// moment, 2, and stops ball 2.
TEST_F(AudioTest, RollingSoundsRotateAndAStopActionReadsTheIndexWhenInvoked) {
    audio->index = 2;
    auto stop = audio->BallMove();
    EXPECT_EQ(audio->index, 0);
    EXPECT_TRUE(ball(0).isPlaying());
    audio->BallMove();
    audio->BallMove();
    EXPECT_EQ(audio->index, 2);
    stop();
    EXPECT_FALSE(ball(2).isPlaying());
    EXPECT_TRUE(ball(0).isPlaying());
    EXPECT_TRUE(ball(1).isPlaying());

    // A source still playing is started again from its beginning.
    frames(30);
    audio->BallMove();  // index 0 again
    EXPECT_LT(ball(0).time(), 0.01);
}

// Sources 1 and 2 are playing. A stop for the silent 0 falls to the first one that plays, 1; a
// stop for 7, which is out of range, falls to 2.
TEST_F(AudioTest, StoppingASilentRollingSourceStopsTheFirstOneThatPlays) {
    audio->index = 0;
    audio->BallMove();  // 1
    audio->BallMove();  // 2
    audio->BallMoveStop(0);
    EXPECT_FALSE(ball(1).isPlaying());
    EXPECT_TRUE(ball(2).isPlaying());
    audio->BallMoveStop(7);
    EXPECT_FALSE(ball(2).isPlaying());
    audio->BallMoveStop(1);  // none plays: nothing happens
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(ball(i).isPlaying());
}

}  // namespace
