// [Loop] real time into whole steps of one size, speed-ups as more steps, and no frame shown of a
// scene before its start-up.
#include "eng/frame_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "eng/engine.h"
#include "eng/game_object.h"
#include "eng/platform.h"

namespace {

constexpr double kStep = 1.0 / 60.0;

TEST(StepClock, RealTimeBecomesWholeStepsAndAStallIsDropped) {
    struct Case {
        const char* what;
        double elapsed, speedUp;
        int steps;
    };
    const Case cases[] = {
        {"the first frame", 5.0, 1, 1},
        {"a 60 Hz frame", kStep, 1, 1},
        {"a 30 Hz frame", 1.0 / 30, 1, 2},
        {"a 20 Hz frame", 1.0 / 20, 1, 3},
        {"a 20 Hz frame at x4", 1.0 / 20, 4, 12},
        {"half a step waits", kStep / 2, 1, 0},
        {"... for the next half", kStep / 2, 1, 1},
        {"a hair early still counts", kStep * 0.99, 1, 1},
        {"a three-second stall catches up 0.1 s", 3.0, 1, 6},
        {"and drops the rest", kStep, 1, 1},
        {"a clock that went back", -1.0, 1, 0},
        {"slow motion is no fewer steps", kStep, 0.1, 1},
        {"a stall at a huge speed-up is capped", 1.0, 1000, eng::StepClock::kMaxSteps},
        {"and what it could not run is dropped", kStep, 1, 1},
    };
    eng::StepClock clock(kStep);
    for (const Case& c : cases) EXPECT_EQ(clock.due(c.elapsed, c.speedUp), c.steps) << c.what;
}

// A window whose frames come at a set interval; it notes, at every present, what would be drawn.
class FakeWindow : public eng::Platform {
public:
    double interval = kStep;
    std::vector<bool> shownBeforeStartUp;  // one per present
    int polls = 0;
    bool headless() const override { return false; }
    void pollEvents(eng::Engine&) override { ++polls; }
    double waitForFrame() override { return interval; }
    void present(eng::Engine& e) override { shownBeforeStartUp.push_back(e.sceneStartPending()); }
};

class Started : public eng::Component {
    RB_COMPONENT(Started)
public:
    int frameStarted = -1;
    void start() override { frameStarted = int(eng::Engine::current().frameCount()); }
};

class FrameLoopTest : public ::testing::Test {
protected:
    eng::Engine engine;
    FakeWindow window;
    eng::FrameLoop loop{engine, window, float(kStep)};
    Started* started = nullptr;

    void SetUp() override {
        engine.setBuildList(
            {{"One", [](eng::Scene& s) { s.createObject("A"); }},
             {"Two", [this](eng::Scene& s) { started = &s.createObject("B").addComponent<Started>(); }}});
        engine.openScene(0);
        loop.frame();  // the first frame: one step
    }
};

TEST_F(FrameLoopTest, ASpeedUpRunsMoreStepsOfTheSameSize) {
    window.interval = 1.0 / 20;
    struct Case {
        float scale;
        int steps;
        double gameSeconds;
    };
    for (Case c : {Case{1, 3, 3 * kStep}, Case{4, 12, 12 * kStep}, Case{0.5f, 3, 1.5 * kStep}}) {
        engine.setTimeScale(c.scale);
        double t0 = engine.time();
        auto f0 = engine.frameCount();
        ASSERT_TRUE(loop.frame());
        EXPECT_EQ(engine.frameCount() - f0, unsigned(c.steps)) << "scale " << c.scale;
        EXPECT_EQ(loop.lastFrameSteps(), c.steps);
        EXPECT_NEAR(engine.time() - t0, c.gameSeconds, 1e-6) << "scale " << c.scale;
        EXPECT_LE(engine.deltaTime(), float(kStep) * 1.0001f);
    }
}

TEST_F(FrameLoopTest, ANewSceneIsShownOnlyAfterItsStartUp) {
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way ? "stepped by a script" : "whole frames");
        window.shownBeforeStartUp.clear();
        engine.loadScene(1);  // switches at the end of the next step
        for (int i = 0; i < 6; ++i) way ? loop.step() : (void)loop.frame();
        ASSERT_TRUE(started);
        EXPECT_GE(started->frameStarted, 0);
        ASSERT_FALSE(window.shownBeforeStartUp.empty());
        for (bool early : window.shownBeforeStartUp) EXPECT_FALSE(early);
        engine.openScene(0);
        started = nullptr;
        loop.frame();
    }
}

TEST_F(FrameLoopTest, TheStepRunAheadForAStartUpIsPaidBack) {
    // One step due a frame; the frame that loads a scene runs one more, the next frame none.
    engine.loadScene(1);
    loop.frame();
    EXPECT_EQ(loop.lastFrameSteps(), 2);
    loop.frame();
    EXPECT_EQ(loop.lastFrameSteps(), 0);
    loop.frame();
    EXPECT_EQ(loop.lastFrameSteps(), 1);
}

// Before anything is shown, a scene the start-up is on its way to is run up to and drawn in the first
// frame (a returning player's boot goes straight on to the menu); headless, every step is shown as ever.
class OpensMenu : public eng::Component {
    RB_COMPONENT(OpensMenu)
public:
    void start() override { eng::Engine::current().loadSceneAsync("Menu"); }
};

class RecordingWindow : public eng::Platform {
public:
    bool isHeadless = false;
    std::vector<std::string> shown;  // the scene of each present, "+" once it has started
    bool headless() const override { return isHeadless; }
    void pollEvents(eng::Engine&) override {}
    double waitForFrame() override { return kStep; }
    void present(eng::Engine& e) override {
        shown.push_back(e.activeScene().name() + (e.sceneStartPending() ? "" : "+"));
    }
};

TEST(FrameLoopStartUp, TheFirstFrameShowsTheSceneTheStartUpGoesOnTo) {
    for (bool headless : {false, true}) {
        SCOPED_TRACE(headless ? "headless" : "window");
        for (int way = 0; way < 2; ++way) {
            SCOPED_TRACE(way ? "stepped by a script" : "whole frames");
            eng::Engine engine;
            RecordingWindow window;
            window.isHeadless = headless;
            eng::FrameLoop loop(engine, window, float(kStep));
            engine.setBuildList(
                {{"Boot", [](eng::Scene& s) { s.createObject("b").addComponent<OpensMenu>(); }},
                 {"Menu", [](eng::Scene& s) { s.createObject("m"); }}});
            engine.openScene(0);
            for (int i = 0; i < 6; ++i) way ? loop.step() : (void)loop.frame();
            ASSERT_FALSE(window.shown.empty());
            EXPECT_EQ(window.shown.front(), headless ? "Boot+" : "Menu+");
            // In a window the steps run ahead are paid back: six frames' worth of steps at most.
            if (!headless) {
                EXPECT_LE(engine.frameCount(), 6u);
            }
            // Once something is shown, a load comes one frame later as before.
            window.shown.clear();
            engine.loadSceneAsync("Boot");
            way ? loop.step() : (void)loop.frame();
            EXPECT_EQ(window.shown.front(), "Menu+");
        }
    }
}

TEST_F(FrameLoopTest, AScriptStepsOneStepAtATimeAndInputComesAtFrameStarts) {
    window.interval = 1.0 / 20;  // three steps a shown frame
    int polls = window.polls;
    auto presents = window.shownBeforeStartUp.size();
    auto f0 = engine.frameCount();
    for (int i = 0; i < 9; ++i) loop.step();
    EXPECT_EQ(engine.frameCount() - f0, 9u);
    EXPECT_EQ(window.polls - polls, 3);
    EXPECT_EQ(window.shownBeforeStartUp.size() - presents, 3u);
}

// ---- asleep while nothing is due

class Waits : public eng::Component {
    RB_COMPONENT(Waits)
public:
    eng::Routine everyFrame() {
        for (;;) co_await eng::nextFrame();
    }
    eng::Routine seconds(float s) { co_await eng::WaitSeconds{s}; }
};

TEST_F(FrameLoopTest, TheEngineTellsHowLongNothingIsDue) {
    auto& w = engine.activeScene().createObject("W").addComponent<Waits>();
    loop.frame();
    (void)engine.takeRedrawRequest();  // as a window's present does
    const double inf = HUGE_VAL;
    EXPECT_EQ(engine.idleFor(), inf) << "nothing at all";
    w.invoke("later", 0.5f, [] {});
    EXPECT_NEAR(engine.idleFor(), 0.5, 1e-6) << "a scheduled call";
    auto soon = w.startRoutine(w.seconds(0.25f));
    loop.frame();  // the routine runs to its wait
    EXPECT_NEAR(engine.idleFor(), 0.25 - kStep, 1e-6) << "a routine waiting on seconds";
    soon.stop();
    w.cancelInvoke("later");
    engine.setCallerWaitsUntil(engine.time() + 2);
    EXPECT_NEAR(engine.idleFor(), 2, 1e-6) << "a script's wait";
    engine.setCallerWaitsUntil(-1);
    EXPECT_EQ(engine.idleFor(), inf);
    engine.queueKey(eng::Key::Space, true);
    EXPECT_EQ(engine.idleFor(), 0) << "input waiting";
    loop.frame();
    EXPECT_EQ(engine.idleFor(), 0) << "a key held";
    engine.queueKey(eng::Key::Space, false);
    loop.frame();
    EXPECT_EQ(engine.idleFor(), inf);
    auto each = w.startRoutine(w.everyFrame());
    EXPECT_EQ(engine.idleFor(), 0) << "a routine waiting on frames";
    each.stop();
    engine.requestRedraw();
    EXPECT_EQ(engine.idleFor(), 0) << "a redraw asked for";
    (void)engine.takeRedrawRequest();
    engine.loadScene(1);
    EXPECT_EQ(engine.idleFor(), 0) << "a scene to load";
}

// Sleeps at once for as long as asked, as though nothing came in meanwhile; draws nothing.
class SleepyWindow : public FakeWindow {
public:
    std::vector<double> sleeps;
    void present(eng::Engine& e) override { (void)e.takeRedrawRequest(); }
    double waitIdle(double seconds, bool* woken) override {
        sleeps.push_back(seconds);
        *woken = false;
        return seconds;
    }
};

TEST(FrameLoopIdle, ATimerFiresOnItsStepAfterASleepWithNoCatchUpBurst) {
    eng::Engine engine;
    SleepyWindow window;
    eng::FrameLoop loop{engine, window, float(kStep)};
    auto& w = engine.openScene("S", [](eng::Scene&) {}).createObject("W").addComponent<Waits>();
    loop.frame();
    double firedAt = -1;
    const double t0 = engine.time();
    w.invoke("t", 0.5f, [&] { firedAt = engine.time(); });
    int framesRun = 0, stepsRun = 0, most = 0;
    while (firedAt < 0 && framesRun < 100) {
        loop.frame();
        ++framesRun;
        stepsRun += loop.lastFrameSteps();
        most = std::max(most, loop.lastFrameSteps());
    }
    EXPECT_NEAR(firedAt - t0, 0.5, kStep + 1e-6);
    ASSERT_FALSE(window.sleeps.empty());
    EXPECT_NEAR(window.sleeps.front(), 0.5 - kStep, kStep);  // until the step before the timer's
    EXPECT_LE(stepsRun, 3);
    EXPECT_LE(most, 2);
    // Nothing due at all: a bounded sleep, and the clock runs on through it.
    window.sleeps.clear();
    const double t1 = engine.time();
    loop.frame();
    ASSERT_EQ(window.sleeps.size(), 1u);
    EXPECT_EQ(window.sleeps[0], eng::FrameLoop::kMaxSleep);
    EXPECT_EQ(loop.lastFrameSteps(), 0);
    EXPECT_NEAR(engine.time() - t1, eng::FrameLoop::kMaxSleep, kStep);
}

}  // namespace
