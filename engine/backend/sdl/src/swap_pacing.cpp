#include "swap_pacing.h"

namespace eng::sdl {

void SwapPacing::start(bool intervalTaken, double hz) {
    hz_ = hz > 0 ? hz : 60;
    mode_ = intervalTaken ? Mode::Probing : Mode::Timer;
    samples_ = waiting_ = fastRun_ = 0;
}

void SwapPacing::swapped(double waited, double apart) {
    const double period = 1.0 / hz_;
    // Only swaps back to back tell: after an idle pause (or at a slow --max-fps) nothing waits.
    if (!(apart <= 2 * period)) return;
    if (mode_ == Mode::Probing) {
        ++samples_;
        // A swap that only copied the picture out waits too, but its frames then come faster than
        // the display's.
        if (waited >= 0.25 * period && apart >= 0.85 * period) ++waiting_;
        if (samples_ >= kSamples) mode_ = waiting_ >= kSamples * 3 / 4 ? Mode::Driver : Mode::Timer;
    } else if (mode_ == Mode::Driver) {
        // A driver that stopped waiting (the window moved to another display, a compositor gone).
        fastRun_ = apart < 0.75 * period ? fastRun_ + 1 : 0;
        if (fastRun_ >= kSamples) mode_ = Mode::Timer;
    }
}

double SwapPacing::cap(int maxFps) const {
    double cap = maxFps > 0 ? double(maxFps) : 0;
    if (mode_ == Mode::Timer && (cap <= 0 || hz_ < cap)) cap = hz_;
    return cap;
}

}  // namespace eng::sdl
