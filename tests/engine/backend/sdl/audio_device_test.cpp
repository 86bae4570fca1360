// [Backend][Audio] the sound device pulls the mixer: a clip sounds on the device and stops playing once
// the device has played it. SDL's file-writing driver stands in for a sound card.
#include "audio_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "eng/audio/tone.h"

namespace {

TEST(AudioDevice, PlaysTheMixerAndDrivesItsClock) {
    auto file = std::filesystem::temp_directory_path() / ("rb_audio_" + std::to_string(::getpid()) + ".raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);

    auto mixer = std::make_shared<eng::SoftwareMixer>();
    eng::ToneParams p;
    p.frequency = 440;
    p.seconds = 0.2f;
    p.amplitude = 0.5f;
    auto v = mixer->createVoice();
    mixer->setClip(v, eng::makeTone("a", p));
    mixer->play(v);

    eng::sdl::AudioDevice dev;
    std::string why;
    ASSERT_TRUE(dev.open(mixer, &why)) << why;
    EXPECT_GT(dev.rate(), 0);
    auto start = std::chrono::steady_clock::now();
    while (mixer->isPlaying(v) && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Nothing but the device moved the clock, and it played the clip out in about real time.
    EXPECT_FALSE(mixer->isPlaying(v));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    int channels = dev.channels();
    dev.close();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");

    std::ifstream in(file, std::ios::binary);
    std::vector<float> samples;
    float s = 0;
    while (in.read(reinterpret_cast<char*>(&s), sizeof s)) samples.push_back(s);
    std::filesystem::remove(file);
    ASSERT_GT(samples.size(), std::size_t(0.2 * dev.rate() * channels) / 2);
    float peak = 0;
    for (float x : samples) peak = std::max(peak, std::fabs(x));
    EXPECT_NEAR(peak, 0.5f, 0.05f);
}

}  // namespace
