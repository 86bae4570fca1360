#pragma once
// AudioSystem: the engine's audio, owning the mixer every AudioSource plays through.
//
// By default its audio hook advances the mixer by each frame's real (unscaled) time: the headless
// clock. A device backend calls setDeviceClock(true) and then drives time by calling mix() from its
// audio thread instead.
#include <memory>

#include "eng/audio/mixer.h"
#include "eng/engine.h"

namespace eng {

class AudioSystem : public Subsystem {
public:
    AudioSystem() : mixer_(std::make_shared<SoftwareMixer>()) {}

    void audio(float unscaledDt) override;

    SoftwareMixer& mixer() { return *mixer_; }
    const std::shared_ptr<SoftwareMixer>& mixerHandle() const { return mixer_; }

    bool deviceClock() const { return deviceClock_; }
    void setDeviceClock(bool on) { deviceClock_ = on; }

private:
    std::shared_ptr<SoftwareMixer> mixer_;
    bool deviceClock_ = false;
};

}  // namespace eng
