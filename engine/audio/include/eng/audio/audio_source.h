#pragma once
// AudioSource: a component that plays clips through the engine's AudioSystem.
//
// The state lives in the mixer's voice for this source, so it is the same whether a sound card
// pulls samples or a headless run advances the clock: isPlaying() turns false once a non-looping
// clip (and every one-shot) has played to its end.
#include <memory>

#include "eng/audio/mixer.h"
#include "eng/audio_clip.h"
#include "eng/component.h"

namespace eng {

class AudioSource : public Component {
    RB_COMPONENT(AudioSource)
public:
    AudioSource() = default;
    ~AudioSource() override;

    // Plays the clip when the source becomes enabled and active.
    bool playOnAwake = false;

    const ClipPtr& clip() const { return clip_; }
    // A new clip stops the one playing (one-shots go on).
    void setClip(ClipPtr c);
    float volume() const { return volume_; }
    // Clamped to 0..1; takes effect at once, also for sounding one-shots.
    void setVolume(float v);
    // The player's level for this source (music or sound volume, mute), multiplied into what it plays;
    // volume() stays the game's own. Clamped to 0..1.
    float gain() const { return gain_; }
    void setGain(float g);
    bool loop() const { return loop_; }
    void setLoop(bool on);

    // The clip from its start (nothing without a clip).
    void play();
    // Stops the clip and every one-shot.
    void stop();
    // Plays a clip once at volume * volumeScale without changing this source's clip.
    void playOneShot(ClipPtr c, float volumeScale = 1.0f);
    bool isPlaying() const;
    // Seconds into the clip; 0 when it is not playing.
    double time() const;

    void onEnable() override;
    // A disabled or deactivated source falls silent.
    void onDisable() override;

private:
    // The voice, made on first use; null when the engine's audio has gone.
    std::shared_ptr<SoftwareMixer> voice();

    ClipPtr clip_;
    float volume_ = 1;
    float gain_ = 1;
    bool loop_ = false;
    std::weak_ptr<SoftwareMixer> mixer_;
    SoftwareMixer::VoiceId id_ = 0;
};

}  // namespace eng
