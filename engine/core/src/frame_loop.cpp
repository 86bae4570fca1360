#include "eng/frame_loop.h"

#include <algorithm>
#include <cmath>

#include "eng/engine.h"
#include "eng/platform.h"

namespace eng {

// ---- steps from real time

int StepClock::due(double elapsed, double speedUp) {
    if (!started_) {
        started_ = true;
        return 1;
    }
    if (!(elapsed > 0)) elapsed = 0;  // a clock that went backwards, or nothing
    acc_ += std::min(elapsed, kMaxCatchUp) * std::max(speedUp, 1.0);
    // A display's frames come a hair early or late; a step nearly due now is run now rather than next
    // frame with another, which would show as a stutter.
    int n = int(std::floor(acc_ / step_ + 0.02));
    if (n <= 0) return 0;
    if (n > kMaxSteps) {
        acc_ = 0;
        return kMaxSteps;
    }
    acc_ -= n * step_;
    return n;
}

int StepClock::slept(double seconds, double speedUp, int most) {
    if (!(seconds > 0) || most <= 0) return 0;
    acc_ += seconds * std::max(speedUp, 1.0);
    int n = std::min(int(std::floor(acc_ / step_ + 1e-6)), most);
    if (n <= 0) return 0;
    acc_ -= n * step_;
    return n;
}

// ---- the loop

FrameLoop::FrameLoop(Engine& engine, Platform& platform, float step)
    : engine_(engine), platform_(platform), step_(step), clock_(step) {
    engine_.setShowsFrames();
}

int FrameLoop::begin() {
    double elapsed = platform_.waitForFrame();
    platform_.pollEvents(engine_);
    if (platform_.headless()) return 1;
    return clock_.due(elapsed, engine_.speedUp());
}

void FrameLoop::runStep() {
    engine_.frame(step_);
    ++ran_;
}

bool FrameLoop::sleep() {
    if (platform_.headless()) return false;
    const double due = engine_.idleFor();
    if (!(due > 0)) return false;
    // Steps until the one at which the nearest timer comes due; those before it change nothing.
    const double gameStep = double(step_) * std::min(double(engine_.timeScale()), 1.0);
    const double toDue = gameStep > 0 ? std::ceil(due / gameStep - 1e-6) : HUGE_VAL;
    if (toDue <= 1) return false;
    const double speedUp = engine_.speedUp();
    const double skippable = std::min(toDue - 1, 1e6);
    const double wait = std::min(skippable * double(step_) / speedUp, kMaxSleep);
    bool woken = false;
    const double slept = platform_.waitIdle(wait, &woken);
    if (slept < 0) return false;
    int skip = clock_.slept(slept, speedUp, int(skippable));
    engine_.skipIdleSteps(skip, step_);
    lastSteps_ = 0;
    // Input, a window event, or the due step itself: a frame now.
    return !woken && skip < int(skippable);
}

bool FrameLoop::frame(const std::function<bool()>& beforeStep) {
    if (!beforeStep && sleep()) return true;
    int n = begin();
    ran_ = 0;
    // A scene opened by the last step is started by one more before anything of it is shown (a few
    // at most: a game that changed scenes every step would still be drawn).
    while (ran_ < n || (runAhead() && ran_ < n + kMaxStartUpSteps)) {
        if (beforeStep && !beforeStep()) return false;
        runStep();
    }
    if (ran_ > n) clock_.borrow(ran_ - n);
    lastSteps_ = ran_;
    present();
    return true;
}

void FrameLoop::step() {
    while (left_ == 0) {
        // A caller that only waits lets the window sleep as a player's loop does.
        if (engine_.callerWaiting() && sleep()) continue;
        left_ = begin();
        ran_ = 0;
        if (left_ == 0) present();  // nothing due yet: the window still answers
    }
    runStep();
    if (--left_ > 0) return;
    if (runAhead() && extra_ < kMaxStartUpSteps) {
        ++extra_;
        left_ = 1;
        clock_.borrow(1);
        return;
    }
    extra_ = 0;
    lastSteps_ = ran_;
    present();
}

bool FrameLoop::runAhead() const {
    if (engine_.sceneStartPending()) return true;
    return engine_.sceneChangePending() && engine_.framesPresented() == 0 && !platform_.headless();
}

void FrameLoop::present() {
    platform_.present(engine_);
    engine_.framePresented();
}

}  // namespace eng
