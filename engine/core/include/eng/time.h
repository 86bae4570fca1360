#pragma once
// Frame time. Game time is scaled by timeScale; real time is not.
namespace eng {

class Time {
public:
    static float deltaTime();          // this frame's scaled step
    static float unscaledDeltaTime();  // this frame's real step
    static double time();              // scaled seconds since start
    static double unscaledTime();
    static unsigned long long frameCount();
    static float timeScale();
    static void setTimeScale(float s);
    static float fixedDeltaTime();
};

}  // namespace eng
