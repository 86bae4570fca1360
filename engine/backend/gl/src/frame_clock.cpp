/*
 * Turns absolute times into frame steps from 0 to max_, ignoring backward jumps; the first call
 * uses first_.
 */
#include "eng/backend/gl/frame_clock.h"

#include <algorithm>

namespace eng::gl {

float FrameClock::step(double now) {
    if (!started_) {
        started_ = true;
        last_ = now;
        return std::min(first_, max_);
    }
    double dt = now - last_;
    last_ = std::max(last_, now);
    return float(std::clamp(dt, 0.0, double(max_)));
}

}  // namespace eng::gl
