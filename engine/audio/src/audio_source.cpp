/*
 * Keeps the source's settings in its own fields and copies each change to its mixer voice once
 * there is one. Only play() and playOneShot() create that voice, through voice(), which hands over
 * the settings made so far. The other calls just lock the weak handle, so without a mixer they
 * change no sound and report silence.
 */
#include "eng/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "eng/audio/audio_system.h"
#include "eng/engine.h"
#include "eng/log.h"

namespace eng {

AudioSource::~AudioSource() {
    if (auto m = mixer_.lock()) m->destroyVoice(id_);
}

std::shared_ptr<SoftwareMixer> AudioSource::voice() {
    if (auto m = mixer_.lock()) return m;
    // Mixer ids start at 1, so a nonzero id_ with an expired handle means the voice went with its
    // mixer.
    if (id_ != 0 || !Engine::exists()) return nullptr;  // made once; its engine has gone
    auto m = Engine::current().subsystem<AudioSystem>().mixerHandle();
    id_ = m->createVoice();
    m->setClip(id_, clip_);
    m->setVolume(id_, volume_);
    m->setGain(id_, gain_);
    m->setLoop(id_, loop_);
    mixer_ = m;
    return m;
}

void AudioSource::setClip(ClipPtr c) {
    clip_ = std::move(c);
    if (auto m = mixer_.lock()) m->setClip(id_, clip_);
}

void AudioSource::setVolume(float v) {
    // std::clamp would pass NaN through, so NaN becomes 0 first.
    volume_ = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
    if (auto m = mixer_.lock()) m->setVolume(id_, volume_);
}

void AudioSource::setGain(float g) {
    gain_ = std::isnan(g) ? 0.0f : std::clamp(g, 0.0f, 1.0f);
    if (auto m = mixer_.lock()) m->setGain(id_, gain_);
}

void AudioSource::setLoop(bool on) {
    loop_ = on;
    if (auto m = mixer_.lock()) m->setLoop(id_, loop_);
}

void AudioSource::play() {
    if (!isActiveAndEnabled()) {
        Log::warning(displayString() + ": not played, the source is disabled or inactive.");
        return;
    }
    if (auto m = voice()) m->play(id_);
}

void AudioSource::stop() {
    if (auto m = mixer_.lock()) m->stop(id_);
}

void AudioSource::playOneShot(ClipPtr c, float volumeScale) {
    if (!isActiveAndEnabled()) {
        Log::warning(displayString() + ": not played, the source is disabled or inactive.");
        return;
    }
    // The scale may exceed 1: 2 at volume 0.5 and gain 1 plays at full level.
    if (auto m = voice()) m->playOneShot(id_, std::move(c), volumeScale);
}

bool AudioSource::isPlaying() const {
    auto m = mixer_.lock();
    return m && m->isPlaying(id_);
}

double AudioSource::time() const {
    auto m = mixer_.lock();
    return m ? m->time(id_) : 0.0;
}

void AudioSource::onEnable() {
    if (playOnAwake && clip_) play();
}

void AudioSource::onDisable() {
    // This also rewinds the clip, so enabling again does not resume it.
    stop();
}

}  // namespace eng
