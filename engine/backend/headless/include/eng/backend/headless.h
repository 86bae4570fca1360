#pragma once
// The headless backend: no window, no sound card, one step a frame, as fast as the CPU allows.
// Audio sources still keep their playing state (the audio system advances by the frame step).
#include "eng/platform.h"

namespace eng {

class HeadlessPlatform : public Platform {
public:
    bool headless() const override { return true; }
    void pollEvents(Engine&) override {}
    double waitForFrame() override { return 0; }
    void present(Engine&) override {}
};

}  // namespace eng
