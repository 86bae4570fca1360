// [Backend][Idle] the real window loop with a real level: while the level waits for input nothing is
// drawn for a second, yet its clock, frames and timers run on as before; a press draws again, and
// frames are drawn while the balls roll.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "build_list.h"
#include "eng/backend/sdl.h"
#include "eng/engine.h"
#include "eng/frame_loop.h"
#include "eng/log.h"
#include "levels/SoloLogicUI.h"
#include "ui_press.h"

namespace {

using Clock = std::chrono::steady_clock;

class Idle : public ::testing::Test {
protected:
    std::unique_ptr<eng::SdlPlatform> window;
    eng::Engine engine;
    std::unique_ptr<eng::FrameLoop> loop;
    unsigned long long framesStepped = 0;  // shown frames that ran at least one step

    void SetUp() override {
        eng::WindowOptions o;
        o.width = 1280;
        o.height = 720;
        o.vsync = false;
        o.maxFps = 60;  // the pace of a display's refresh
        o.audio = false;
        std::string why;
        window = eng::SdlPlatform::create(o, &why);
        ASSERT_TRUE(window) << why;
        engine.setBuildList(rb::buildList());
        window->attach(engine);
        loop = std::make_unique<eng::FrameLoop>(engine, *window, 1.0f / 60.0f);
    }

    // One frame of the program's own loop.
    void frame() {
        loop->frame();
        if (loop->lastFrameSteps() > 0) ++framesStepped;
    }
    // Frames for this much real time; returns the frames drawn meanwhile.
    unsigned long long runFor(double seconds) {
        auto before = window->framesDrawn();
        auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end) frame();
        return window->framesDrawn() - before;
    }
    // Until 1.5 s pass with nothing drawn (the level's opening guide has come up), at most `limit`.
    bool settle(double limit) {
        auto end = Clock::now() + std::chrono::duration<double>(limit);
        while (Clock::now() < end)
            if (runFor(1.5) == 0) return true;
        return false;
    }
};

TEST_F(Idle, ALevelWaitingForInputDrawsNoFrameWhileItsClockAdvances) {
    engine.openScene(rb::levelScene(1));  // the AND gate
    frame();
    EXPECT_GE(window->framesDrawn(), 1u);  // the first frame is always shown
    ASSERT_TRUE(settle(15)) << "the level never stopped drawing";

    // A timer set now fires in the idle second, on time.
    double firedAt = -1;
    auto* panel = engine.findAll<rb::SoloLogicUI>().at(0);
    panel->invoke("idle-test", 0.5f, [&] { firedAt = engine.time(); });
    double t0 = engine.time();
    auto f0 = engine.frameCount();
    EXPECT_EQ(runFor(1.0), 0u);
    EXPECT_NEAR(engine.time() - t0, 1.0, 0.1);
    EXPECT_GE(engine.frameCount() - f0, 45u);  // about 60 steps a second, as when drawing
    EXPECT_NEAR(firedAt - t0, 0.5, 0.05);

    // The redraw entry point draws exactly one frame.
    engine.requestRedraw();
    EXPECT_EQ(runFor(0.2), 1u);

    // Start: the balls roll, and every frame while they do is drawn.
    ASSERT_TRUE(rbtest::queueTap(engine, panel->startBtu.get()));
    auto framesBefore = framesStepped;
    auto drawn = runFor(1.0);
    auto ran = framesStepped - framesBefore;
    EXPECT_GE(drawn, ran * 9 / 10) << drawn << " of " << ran << " frames drawn while the balls roll";
}

}  // namespace
