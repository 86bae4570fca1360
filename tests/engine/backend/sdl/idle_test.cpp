// [Backend][Idle] the real window loop with a real level: while the level waits for input nothing is
// drawn and the loop sleeps, waking a few times a second at most, yet its clock, frames and timers run
// on as before; input wakes it at once, a press draws again, and frames are drawn while the balls roll.
#include <SDL.h>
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

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

class Idle : public ::testing::Test {
protected:
    std::unique_ptr<eng::SdlPlatform> window;
    eng::Engine engine;
    std::unique_ptr<eng::FrameLoop> loop;
    unsigned long long framesStepped = 0;  // shown frames that ran at least one step
    unsigned long long loopFrames = 0;     // the loop's frames, a sleep included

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
        ++loopFrames;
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

    // Standing still, the loop sleeps: a few wake-ups in a second, the clock still running on.
    // (A frame may sleep past the second's end; the game's time follows the real time taken.)
    auto wakes0 = loopFrames;
    double t0 = engine.time();
    auto real0 = Clock::now();
    EXPECT_EQ(runFor(1.0), 0u);
    EXPECT_LT(loopFrames - wakes0, 5u);
    EXPECT_NEAR(engine.time() - t0, seconds(Clock::now() - real0), 0.1);

    // A timer set now fires in the idle second, on time, though the loop sleeps around it.
    double firedAt = -1;
    auto* panel = engine.findAll<rb::SoloLogicUI>().at(0);
    panel->invoke("idle-test", 0.5f, [&] { firedAt = engine.time(); });
    t0 = engine.time();
    auto f0 = engine.frameCount();
    real0 = Clock::now();
    double firedReal = -1;
    wakes0 = loopFrames;
    auto drawn = window->framesDrawn();
    for (auto end = real0 + std::chrono::seconds(1); Clock::now() < end;) {
        frame();
        if (firedAt >= 0 && firedReal < 0) firedReal = seconds(Clock::now() - real0);
    }
    EXPECT_EQ(window->framesDrawn(), drawn);
    EXPECT_LT(loopFrames - wakes0, 10u);
    EXPECT_NEAR(engine.time() - t0, seconds(Clock::now() - real0), 0.1);
    EXPECT_GE(engine.frameCount() - f0, 45u);  // about 60 steps a second, as when drawing
    EXPECT_NEAR(firedAt - t0, 0.5, 0.05);
    EXPECT_NEAR(firedReal, 0.5, 0.1);  // in real time too: the sleep ended for it

    // Input ends a sleep at once: a window event in the queue gets its frame drawn long before the
    // sleep's second is out.
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    e.window.windowID = 0;
    drawn = window->framesDrawn();
    auto pushed = Clock::now();
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    while (window->framesDrawn() == drawn && Clock::now() - pushed < std::chrono::seconds(3)) frame();
    EXPECT_EQ(window->framesDrawn(), drawn + 1);
    EXPECT_LT(seconds(Clock::now() - pushed), 0.5);
    ASSERT_TRUE(settle(5));

    // The redraw entry point draws exactly one frame.
    engine.requestRedraw();
    EXPECT_EQ(runFor(0.2), 1u);

    // Start: the balls roll, and every frame while they do is drawn.
    ASSERT_TRUE(rbtest::queueTap(engine, panel->startBtu.get()));
    auto framesBefore = framesStepped;
    drawn = runFor(1.0);
    auto ran = framesStepped - framesBefore;
    EXPECT_GE(drawn, ran * 9 / 10) << drawn << " of " << ran << " frames drawn while the balls roll";
}

}  // namespace
