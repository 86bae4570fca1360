#pragma once
// The frame step of a window: real time between frames, clamped.
namespace eng::gl {

class FrameClock {
public:
    explicit FrameClock(float maxStep, float firstStep = 1.0f / 60.0f) : max_(maxStep), first_(firstStep) {}
    // The step ending at `now` (seconds on a monotonic clock), in 0..maxStep; the first call gives
    // firstStep, and a clock that went backwards gives 0.
    float step(double now);

private:
    float max_, first_;
    double last_ = 0;
    bool started_ = false;
};

}  // namespace eng::gl
