// The full adder, the real level 9 scene headless: what one pass costs to simulate.
//
// BM_AdderFrame/turbo: one engine frame at 60 frames per second (update, leg routines, contacts, the
// sequencer, destroys) while the machine adds pair after pair: set A and B, start (in turbo at speed 4
// when turbo is 1, else in play at speed 2), run until the fifth result bit is read, reset. So the
// figure averages over whole passes, resets and ball making included; "frames/pass" says how many
// frames a pass takes.
// BM_AdderPass: one whole pass in turbo at speed 4, from the start button to the fifth bit.
// BM_AdderBusiestStage: the frame of the busiest stage in play. BM_AdderAllPairs: all 256 additions.
// BM_AdderTurboX4Frame/fps: one shown frame with the developer overlays' turbo x4 on top of turbo at
// speed 4, as the window runs it at that frame rate: 4 x 60 / fps steps of 1/60 s; the worst frame
// of the run and its share of a 60 Hz display's 16.7 ms are the figures to hold against the budget.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>

#include "adder/StepIndex.h"
#include "adder_driver.h"
#include "eng/engine.h"
#include "eng/frame_loop.h"
#include "eng/platform.h"
#include "eng/resources.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

struct Level {
    eng::Engine engine;
    Level() {
        eng::Resources::setRoot(RB_ASSETS);
        engine.setBuildList(rb::buildList());
    }
};

void BM_AdderFrame(benchmark::State& state) {
    Level level;
    bool turbo = state.range(0) != 0;
    rbbench::AdderDriver adder(level.engine, turbo, turbo ? 4 : 2);
    for (auto _ : state) {
        level.engine.frame(kDt);
        adder.afterFrame();
    }
    state.counters["frames/pass"] = adder.framesPerPass();
}
BENCHMARK(BM_AdderFrame)->ArgName("turbo")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_AdderPass(benchmark::State& state) {
    Level level;
    rbbench::AdderDriver adder(level.engine, true, 4);
    for (auto _ : state) adder.runPass(kDt);
    state.counters["frames/pass"] = adder.framesPerPass();
}
BENCHMARK(BM_AdderPass)->Unit(benchmark::kMillisecond);

// In play the stages run one after another: each frame's cost, grouped by the stage running (one past
// the highest stage reported in the column), over whole passes at speed 4; the figure is the mean
// frame of the busiest stage, "stage" says which.
void BM_AdderBusiestStage(benchmark::State& state) {
    Level level;
    rbbench::AdderDriver adder(level.engine, false, 4);
    rb::StepIndex* steps = level.engine.findAll<rb::StepIndex>().at(0);
    std::map<int, std::pair<double, long long>> byStage;  // ns, frames
    for (auto _ : state) {
        int stage = steps->number + 1;
        auto t0 = std::chrono::steady_clock::now();
        level.engine.frame(kDt);
        auto t1 = std::chrono::steady_clock::now();
        auto& [ns, n] = byStage[stage];
        ns += double(std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count());
        ++n;
        adder.afterFrame();
    }
    double worst = 0;
    int worstStage = 0;
    for (auto& [stage, v] : byStage)
        if (v.second >= 10 && v.first / double(v.second) > worst)
            worst = v.first / double(v.second), worstStage = stage;
    state.counters["busiest_stage_us"] = worst / 1000;
    state.counters["stage"] = worstStage;
}
BENCHMARK(BM_AdderBusiestStage)->Unit(benchmark::kMicrosecond)->MinTime(2);

// All 256 additions in turbo at speed 4, each sum checked: "wrong" must be 0.
void BM_AdderAllPairs(benchmark::State& state) {
    long long wrong = 0, passes = 0;
    for (auto _ : state) {
        Level level;
        rbbench::AdderDriver adder(level.engine, true, 4, 0);
        for (int i = 0; i < 256; ++i) adder.runPass(kDt);
        wrong += adder.wrongSums();
        passes += adder.passes();
    }
    state.counters["passes"] = double(passes) / double(state.iterations());
    state.counters["wrong"] = double(wrong);
}
BENCHMARK(BM_AdderAllPairs)->Unit(benchmark::kMillisecond)->Iterations(1);

// A window's frames at a set rate, drawing nothing: the simulation's share of a frame.
class PacedFrames : public eng::Platform {
public:
    explicit PacedFrames(double interval) : interval_(interval) {}
    bool headless() const override { return false; }
    void pollEvents(eng::Engine&) override {}
    double waitForFrame() override { return interval_; }
    void present(eng::Engine&) override {}

private:
    double interval_;
};

void BM_AdderTurboX4Frame(benchmark::State& state) {
    Level level;
    rbbench::AdderDriver adder(level.engine, true, 4);
    PacedFrames window(1.0 / double(state.range(0)));
    eng::FrameLoop loop(level.engine, window, kDt);
    level.engine.setTimeScale(4);  // what the overlays' turbo sets
    double worst = 0;
    long long steps = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        loop.frame([&] {
            adder.afterFrame();
            return true;
        });
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        worst = std::max(worst, ms);
        steps += loop.lastFrameSteps();
    }
    state.counters["steps/frame"] = double(steps) / double(state.iterations());
    state.counters["worst_ms"] = worst;
    state.counters["worst_of_16.7ms"] = worst / (1000.0 / 60.0);
    state.counters["wrong"] = double(adder.wrongSums());
}
BENCHMARK(BM_AdderTurboX4Frame)->ArgName("fps")->Arg(60)->Arg(30)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
