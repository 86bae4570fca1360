#pragma once
// The program's loop, the same over every platform: the game advances in whole steps of one size, and
// a shown frame runs as many as the real time since the last one holds (one a frame headless), then
// draws once. A speed-up (a time scale above 1) runs more steps, never longer ones, so a script
// replays step for step alike headless, in a window and in a page.
#include <functional>

namespace eng {

class Engine;
class Platform;

// Real time into whole steps: what is left over waits for the next frame, and a stalled frame catches
// up at most kMaxCatchUp seconds (the rest is dropped) so a slow machine slows the game instead of
// falling ever further behind.
class StepClock {
public:
    static constexpr double kMaxCatchUp = 0.1;
    static constexpr int kMaxSteps = 240;

    explicit StepClock(double step) : step_(step) {}
    // The steps due after `elapsed` real seconds at `speedUp` game steps per step of real time. The
    // first frame runs one step.
    int due(double elapsed, double speedUp);
    // Steps run ahead of time (a scene's start-up before its first drawn frame), paid back later.
    void borrow(int steps) { acc_ -= steps * step_; }
    // Real time slept through: its whole steps, at most `most`, are taken out to be skipped; the
    // rest waits for the next frame.
    int slept(double seconds, double speedUp, int most);
    double step() const { return step_; }

private:
    double step_;
    double acc_ = 0;
    bool started_ = false;
};

class FrameLoop {
public:
    static constexpr int kMaxStartUpSteps = 4;
    // The longest sleep with nothing due: the clock is looked at again this often.
    static constexpr double kMaxSleep = 1.0;

    FrameLoop(Engine& engine, Platform& platform, float step);

    // One shown frame: wait for it, take input, run the steps due, draw. beforeStep (a script) runs
    // before every step and may end the frame early by returning false; then nothing is drawn and
    // frame() returns false. Without a script, a window that shows nothing new and has nothing due
    // sleeps until input or the next due step instead, and the steps slept through are skipped.
    bool frame(const std::function<bool()>& beforeStep = {});
    // One step, for a caller that steps the game itself (a script): the shown frames go on around the
    // steps, input taken before a frame's first step and the frame drawn after its last. While the
    // caller waits (Engine::setCallerWaitsUntil) the window sleeps between steps as frame() does.
    void step();

    float stepSize() const { return step_; }
    // Steps run in the last shown frame (benchmarks, tests).
    int lastFrameSteps() const { return lastSteps_; }

private:
    int begin();
    void runStep();
    void present();
    // Steps are run ahead of the clock before a frame is drawn: for a scene's start-up, and, before a
    // window or page has shown anything, for the scene the start-up is already on its way to (a
    // returning player's boot goes straight on to the menu: its one frame would cost as much as the
    // menu's and hold it up).
    bool runAhead() const;
    // Slept instead of a frame: true when nothing more is to be done for it.
    bool sleep();

    Engine& engine_;
    Platform& platform_;
    float step_;
    StepClock clock_;
    int left_ = 0;  // steps of the shown frame still to run (step())
    int ran_ = 0, lastSteps_ = 0;
    int extra_ = 0;  // steps run ahead for start-ups in this shown frame (step())
};

}  // namespace eng
