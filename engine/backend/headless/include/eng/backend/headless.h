#pragma once
// The headless backend: no window, no sound card, a fixed time step, as fast as the CPU allows.
// Audio sources still keep their playing state (the audio system advances by the frame step).
#include "eng/platform.h"

namespace eng {

class HeadlessPlatform : public Platform {
public:
    explicit HeadlessPlatform(float fixedDt) : dt_(fixedDt) {}
    bool headless() const override { return true; }
    void pollEvents(Engine&) override {}
    float nextFrameTime() override { return dt_; }
    void present(Engine&) override {}

private:
    float dt_;
};

}  // namespace eng
