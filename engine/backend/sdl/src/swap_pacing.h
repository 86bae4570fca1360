#pragma once
// How a window's busy frames keep to its display. With swap interval 1 a driver that paces swaps
// makes each one wait for the display; one that does not (a virtual display, some software renderers)
// would draw frames the display never shows, so the loop holds those to the display's rate itself.
// Which it is shows in the first busy swaps: how long each waited and how far apart they came.

namespace eng::sdl {

class SwapPacing {
public:
    enum class Mode {
        Off,      // frames as fast as they go, or held to maxFps alone (benchmarks, tests)
        Probing,  // swap interval 1 taken; the first busy swaps tell whether it waits
        Driver,   // the swaps wait for the display
        Timer,    // the loop holds the frames to the display's rate
    };
    static constexpr int kSamples = 8;

    // Pacing to a display of `hz` (none known: 60) whose driver took swap interval 1 or refused it.
    void start(bool intervalTaken, double hz);
    // A swap that waited `waited` seconds, `apart` seconds after the one before ended.
    void swapped(double waited, double apart);

    Mode mode() const { return mode_; }
    double displayHz() const { return hz_; }
    // Frames a second the loop holds the window to, with `maxFps` the player's bound (0 none); 0 when
    // nothing holds it (the swaps wait themselves, or pacing is off).
    double cap(int maxFps) const;

private:
    Mode mode_ = Mode::Off;
    double hz_ = 60;
    int samples_ = 0, waiting_ = 0, fastRun_ = 0;
};

}  // namespace eng::sdl
