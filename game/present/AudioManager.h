#pragma once
// AudioManager: the one place the game makes sound. Sources live on the boot object; sounds are chosen by
// index into the clip arrays set in the scene.
#include <cstdint>
#include <functional>
#include <vector>

#include "eng/audio_clip.h"
#include "eng/component.h"
#include "eng/object.h"
#include "eng/routine.h"
#include "shell/IStartUp.h"

namespace eng {
class AudioSource;
}

namespace rb {

class AudioManager : public eng::Component, public IStartUp {
    RB_COMPONENT(AudioManager)
public:
    eng::Ref<eng::AudioSource> backRunNoise;
    std::vector<eng::ClipPtr> uiClips;
    eng::Ref<eng::AudioSource> uiSource;
    std::vector<eng::ClipPtr> levelClips;
    eng::Ref<eng::AudioSource> levelSource;
    std::vector<eng::ClipPtr> animSound;
    eng::Ref<eng::AudioSource> animAudioSource;
    eng::Ref<eng::AudioSource> musicSource;
    eng::Ref<eng::AudioSource> typeWriterSource;
    std::vector<eng::Ref<eng::AudioSource>> ballMoveSource;
    std::int32_t index = 0;

    void StartUp() override;
    void RunNoisePlay();
    void RunNoiseStop();
    void UISound(int x);
    void LevelSound(int x);
    void AnimSoundPlay(int x);
    void MusicPlay(int index = 0);
    void MusicStop();
    void WriterSourcePlay();
    void WriterSourceStop();
    std::function<void()> BallMove();
    void BallMoveStop(int x);
    // The player's levels, 0..1: music for the music source, sound for every other one. They scale what
    // the sources play and leave the sources' own volumes (the music's fades) alone.
    void SetLevels(float music, float sound);
    // The music is read and decoded after the next frame is shown instead of at once, so the first
    // menu frame does not wait for it (the game's start asks for this; a bare AudioManager loads it
    // when it is first played).
    void LoadMusicAfterAFrame() { musicWaitsForFrame_ = true; }
    void editorSetup() override;
    void reflect(eng::Reflector& r) override;

    static constexpr const char* kMusicPath = "Music/Marked";

private:
    void playOnce(const eng::Ref<eng::AudioSource>& source, const std::vector<eng::ClipPtr>& clips, int x,
                  const char* what);
    eng::Routine FadeIn(eng::Ref<eng::AudioSource> source);
    void loadMusic();
    void musicMissing();
    eng::Routine FadeOut(eng::Ref<eng::AudioSource> source);

    // The one music fade running: a new fade replaces it, so a quick menu -> level -> menu cannot leave
    // a fade-out stopping the music that a fade-in has just started.
    eng::RoutineHandle musicFade_;
    eng::ClipPtr music_;
    bool musicMissingLogged_ = false;
    bool musicWaitsForFrame_ = false;
    bool musicTried_ = false;
};

}  // namespace rb
