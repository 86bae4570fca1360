/*
 * Plays the game's sounds in three ways: one-shot clips picked by index, sources restarted as a
 * whole (run noise, typewriter, rolling balls), and music faded by coroutines. The one-shots share
 * playOnce, which cuts off the last sound on the same source. Music is loaded at most once, either
 * in MusicPlay or later inside FadeIn, and musicFade_ holds the current fade so that a new one can
 * replace it. A source that is not set makes its calls do nothing beyond logging.
 */
#include "present/AudioManager.h"

#include <string>

#include "eng/audio/audio_source.h"
#include "eng/engine.h"
#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/reflect.h"
#include "eng/resources.h"
#include "eng/time.h"

namespace rb {

namespace {
// Music fades over about a tenth of a second.
constexpr float kFadeRate = 10.0f;
}  // namespace

void AudioManager::StartUp() {
    eng::Log::info("Audio StartUp.");
}

void AudioManager::SetLevels(float music, float sound) {
    if (musicSource) musicSource->setGain(music);
    // The music source is left out on purpose of this list, as it follows the other level. A new
    // source field must join one of the two groups or it ignores the player's settings.
    for (auto* s : {&backRunNoise, &uiSource, &levelSource, &animAudioSource, &typeWriterSource})
        if (*s) (*s)->setGain(sound);
    for (auto& s : ballMoveSource)
        if (s) s->setGain(sound);
}

void AudioManager::RunNoisePlay() {
    eng::Log::info("<color=#44AA44>Run noise sound play.</color>");
    if (!backRunNoise) return;
    backRunNoise->stop();
    backRunNoise->play();
}

void AudioManager::RunNoiseStop() {
    eng::Log::info("<color=#44AA44>Run noise sound stop.</color>");
    if (backRunNoise) backRunNoise->stop();
}

void AudioManager::playOnce(const eng::Ref<eng::AudioSource>& source, const std::vector<eng::ClipPtr>& clips,
                            int x, const char* what) {
    if (!source) return;
    // Stopping first is what makes a new sound cut off the last one of its kind.
    source->stop();
    // With six clips, 0 to 5 pass and 6 is logged. The source has been stopped by then, so a bad
    // index still silences the previous sound.
    if (x < 0 || x >= static_cast<int>(clips.size())) {
        eng::Log::error(displayString() + ": no " + what + " clip " + std::to_string(x) + " (there are " +
                        std::to_string(clips.size()) + ")");
        return;
    }
    // An empty slot is skipped without a message; loadGameClips has already named the clips it
    // could not load.
    if (clips[std::size_t(x)]) source->playOneShot(clips[std::size_t(x)]);
}

void AudioManager::UISound(int x) {
    eng::Log::info("<color=#44AA44>UI sound </color>" + std::to_string(x));
    playOnce(uiSource, uiClips, x, "UI");
}

void AudioManager::LevelSound(int x) {
    eng::Log::info("<color=#44AA44>Level sound </color>" + std::to_string(x));
    playOnce(levelSource, levelClips, x, "level");
}

void AudioManager::AnimSoundPlay(int x) {
    eng::Log::info("<color=#44AA44>Amin sound </color>" + std::to_string(x));
    playOnce(animAudioSource, animSound, x, "animation");
}

void AudioManager::MusicPlay(int) {
    eng::Log::info("<color=#44AA44>MusicPlay sound </color>");
    if (!musicSource) return;
    // FadeIn sets the clip and starts from volume 0 only on a source that is not playing, so the
    // source must be stopped first.
    musicSource->stop();
    // Three cases: load now, leave the load to FadeIn, or skip it because it was tried before.
    if (!musicTried_ && !musicWaitsForFrame_)
        loadMusic();
    else if (!musicTried_ && !eng::Resources::hasClip(kMusicPath) && !eng::Resources::awaited(kMusicPath))
        musicMissing();  // told at once even when the load waits for a frame
    musicFade_.stop();
    musicFade_ = startRoutine(FadeIn(musicSource));
}

void AudioManager::loadMusic() {
    // Set before the result is known, so a failed load is not repeated on every later play.
    musicTried_ = true;
    music_ = eng::Resources::loadClip(kMusicPath);
    if (!music_) musicMissing();
}

void AudioManager::musicMissing() {
    // A deferred load can arrive here twice, from MusicPlay and then from loadMusic; the flag
    // keeps it to one warning.
    if (musicMissingLogged_) return;
    musicMissingLogged_ = true;
    eng::Log::warning(std::string("Music \"") + kMusicPath + "\" not found under " + eng::Resources::root() +
                      "; the menu stays silent.");
}

void AudioManager::MusicStop() {
    eng::Log::info("<color=#44AA44>MusicStop sound </color>");
    if (!musicSource) return;
    // This may end a FadeIn still waiting to load. musicTried_ then stays false, and the next
    // MusicPlay takes up the loading again.
    musicFade_.stop();
    musicFade_ = startRoutine(FadeOut(musicSource));
}

eng::Routine AudioManager::FadeIn(eng::Ref<eng::AudioSource> source) {
    if (!source) co_return;
    if (!musicTried_) {
        // After the frame now being made is shown: the first menu frame does not wait for the music.
        const unsigned long long shown = eng::engine().framesPresented();
        // The showsFrames test keeps a run that shows no frames from waiting here forever.
        while (eng::engine().showsFrames() && eng::engine().framesPresented() == shown)
            co_await eng::nextFrame();
        // The page's music comes over the network after the game starts.
        while (source && eng::Resources::awaited(kMusicPath)) co_await eng::nextFrame();
        // The source may have gone during the waits, so it is tested again before use.
        if (!source) co_return;
        if (!musicTried_) loadMusic();
    }
    if (!source->isPlaying()) {
        source->setClip(music_);
        source->setVolume(0);
        source->play();
    }
    while (source) {
        if (source->volume() < 1) {
            // Frames of 0.03 s step through 0.3, 0.6, 0.9 and then 1.2; the next pass settles on
            // exactly 1.
            source->setVolume(source->volume() + kFadeRate * eng::Time::deltaTime());
            co_await eng::nextFrame();
        } else {
            source->setVolume(1);
            co_return;
        }
    }
}

// Starts from the current volume, so a fade-in cut short at 0.4 takes about two frames of 0.02 s
// to fall silent. The source is stopped only once it reaches zero.
eng::Routine AudioManager::FadeOut(eng::Ref<eng::AudioSource> source) {
    while (source) {
        if (source->volume() > 0) {
            source->setVolume(source->volume() - kFadeRate * eng::Time::deltaTime());
            co_await eng::nextFrame();
        } else {
            source->setVolume(0);
            source->stop();
            co_return;
        }
    }
}

void AudioManager::WriterSourcePlay() {
    eng::Log::info("<color=#44AA44>Writer play sound </color>");
    if (!typeWriterSource) return;
    typeWriterSource->stop();
    typeWriterSource->play();
}

void AudioManager::WriterSourceStop() {
    eng::Log::info("<color=#44AA44>Writer stop sound </color>");
    if (typeWriterSource) typeWriterSource->stop();
}

std::function<void()> AudioManager::BallMove() {
    // Callers get a function they can call even when there are no sources.
    if (ballMoveSource.empty()) return [] {};
    // Takes the sources in turn so that rolling sounds can overlap. Index moves before use: from 0
    // with three sources, the calls use 1, 2, 0, and a source still playing when its turn returns
    // is restarted.
    ++index;
    if (index >= static_cast<std::int32_t>(ballMoveSource.size()) || index < 0) index = 0;
    if (auto& s = ballMoveSource[std::size_t(index)]) {
        if (s->isPlaying()) s->stop();
        s->play();
    }
    // Reads index when invoked, not now: it stops the source last started by then.
    eng::Ref<AudioManager> self(this);
    // Self is tested at the time of the call, so a stop function kept longer than this component
    // does nothing.
    return [self] {
        if (self) self->BallMoveStop(self->index);
    };
}

void AudioManager::BallMoveStop(int x) {
    if (x >= 0 && x < static_cast<int>(ballMoveSource.size())) {
        auto& s = ballMoveSource[std::size_t(x)];
        if (s && s->isPlaying()) {
            s->stop();
            return;
        }
    }
    // Reached when source x is idle, unset or out of range. If sources 1 and 2 play and index is
    // 2, the first stop ends 2, and the second finds it idle and ends 1 here. Each call stops at
    // most one source.
    for (auto& s : ballMoveSource) {
        if (s && s->isPlaying()) {
            s->stop();
            return;
        }
    }
}

void AudioManager::editorSetup() {
    // Sources are assigned by their order in the hierarchy, so reordering them changes their
    // roles. With seven, the first five fill the named fields and the last two become rolling-ball
    // sources; typeWriterSource is not set here.
    auto sources = gameObject().getComponentsInChildren<eng::AudioSource>(true);
    eng::Ref<eng::AudioSource>* firstFive[] = {&backRunNoise, &uiSource, &levelSource, &animAudioSource,
                                               &musicSource};
    std::size_t i = 0;
    for (; i < sources.size() && i < 5; ++i) *firstFive[i] = sources[i];
    ballMoveSource.clear();
    for (; i < sources.size(); ++i) ballMoveSource.emplace_back(sources[i]);
}

// Lists only the sources; the clip arrays are given by the boot scene.
void AudioManager::reflect(eng::Reflector& r) {
    RB_REF(r, backRunNoise);
    RB_REF(r, uiSource);
    RB_REF(r, levelSource);
    RB_REF(r, animAudioSource);
    RB_REF(r, musicSource);
    RB_REF(r, typeWriterSource);
    RB_LIST(r, ballMoveSource);
}

}  // namespace rb
