// [Backend][Pacing] whether a window's swaps wait for its display, told from its first busy swaps,
// and the rate the loop then holds the frames to.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "swap_pacing.h"

namespace {

using eng::sdl::SwapPacing;
using Mode = SwapPacing::Mode;

constexpr double kFrame = 1.0 / 60;

struct Swaps {
    std::string what;
    bool intervalTaken;
    double waited, apart;  // seconds, every swap alike
    Mode then;
};

TEST(Pacing, TheFirstBusySwapsTellWhetherTheDriverWaits) {
    const std::vector<Swaps> cases = {
        {"a driver that waits for the display", true, 0.012, kFrame, Mode::Driver},
        {"a driver that waits a little late", true, 0.010, 1.02 * kFrame, Mode::Driver},
        {"swaps that return at once (a virtual display)", true, 0.0002, 0.003, Mode::Timer},
        {"a software swap copying the picture, frames faster than the display", true, 0.006, 0.009,
         Mode::Timer},
        {"frames slower than the display, the swaps not waiting", true, 0.0005, 1.5 * kFrame, Mode::Timer},
        {"swap interval refused", false, 0.012, kFrame, Mode::Timer},
    };
    for (const auto& c : cases) {
        SwapPacing p;
        p.start(c.intervalTaken, 60);
        for (int i = 0; i < SwapPacing::kSamples; ++i) {
            EXPECT_EQ(p.mode(), c.intervalTaken ? Mode::Probing : Mode::Timer) << c.what << ", swap " << i;
            p.swapped(c.waited, c.apart);
        }
        EXPECT_EQ(p.mode(), c.then) << c.what;
    }
}

TEST(Pacing, SwapsNotBackToBackTellNothing) {
    SwapPacing p;
    p.start(true, 60);
    // Idle frames a second apart, a first swap with nothing before it, a window held at 20 fps.
    for (double apart : {1.0, HUGE_VAL, 0.05})
        for (int i = 0; i < 2 * SwapPacing::kSamples; ++i) p.swapped(0.0001, apart);
    EXPECT_EQ(p.mode(), Mode::Probing);
}

TEST(Pacing, ADriverThatStopsWaitingIsHeldByTheLoop) {
    SwapPacing p;
    p.start(true, 60);
    for (int i = 0; i < SwapPacing::kSamples; ++i) p.swapped(0.012, kFrame);
    ASSERT_EQ(p.mode(), Mode::Driver);
    // One fast frame now and then (a dropped frame caught up) changes nothing; a run of them does.
    for (int i = 0; i < 3 * SwapPacing::kSamples; ++i) p.swapped(0.0001, i % 3 == 0 ? 0.002 : kFrame);
    EXPECT_EQ(p.mode(), Mode::Driver);
    for (int i = 0; i < SwapPacing::kSamples; ++i) p.swapped(0.0001, 0.002);
    EXPECT_EQ(p.mode(), Mode::Timer);
}

TEST(Pacing, TheLoopHoldsToTheDisplayOrToMaxFpsWhicheverIsSlower) {
    struct Case {
        Mode mode;
        double hz;
        int maxFps;
        double cap;
    };
    auto made = [](Mode m, double hz) {
        SwapPacing p;
        if (m == Mode::Off) return p;
        p.start(m != Mode::Timer, hz);
        for (int i = 0; m == Mode::Driver && i < SwapPacing::kSamples; ++i) p.swapped(0.6 / hz, 1 / hz);
        return p;
    };
    for (const Case& c : std::vector<Case>{{Mode::Timer, 60, 0, 60},
                                           {Mode::Timer, 60, 30, 30},
                                           {Mode::Timer, 60, 144, 60},
                                           {Mode::Timer, 0, 0, 60},  // no rate known
                                           {Mode::Timer, 144, 0, 144},
                                           {Mode::Driver, 60, 0, 0},
                                           {Mode::Driver, 60, 20, 20},
                                           {Mode::Probing, 60, 0, 0},
                                           {Mode::Off, 60, 0, 0},
                                           {Mode::Off, 60, 60, 60}}) {
        SwapPacing p = made(c.mode, c.hz);
        ASSERT_EQ(p.mode(), c.mode);
        EXPECT_DOUBLE_EQ(p.cap(c.maxFps), c.cap)
            << "mode " << int(c.mode) << " at " << c.hz << " Hz, max " << c.maxFps;
    }
}

}  // namespace
