#pragma once
// The sound device: SDL's audio thread pulls float samples from the engine's mixer. While it is open
// the mixer's clock is the device's (AudioSystem::setDeviceClock), so a clip stops playing when the
// device has played it.
#include <SDL.h>

#include <memory>
#include <string>

#include "eng/audio/mixer.h"

namespace eng::sdl {

class AudioDevice {
public:
    AudioDevice() = default;
    ~AudioDevice() { close(); }
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // False with the reason when there is no device to play on.
    bool open(std::shared_ptr<SoftwareMixer> mixer, std::string* why);
    void close();
    bool isOpen() const { return device_ != 0; }
    int rate() const { return rate_; }
    int channels() const { return channels_; }

private:
    static void callback(void* self, Uint8* stream, int len);

    SDL_AudioDeviceID device_ = 0;
    bool subsystem_ = false;
    int rate_ = 0, channels_ = 0;
    std::shared_ptr<SoftwareMixer> mixer_;
};

}  // namespace eng::sdl
