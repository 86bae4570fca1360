// The full adder, the real level 9 scene headless: what one pass costs to simulate.
//
// BM_AdderFrame/turbo: one engine frame at 60 frames per second (update, leg routines, contacts, the
// sequencer, destroys) while the machine adds pair after pair: set A and B, start (in turbo at speed 4
// when turbo is 1, else in play at speed 2), run until the fifth result bit is read, reset. So the
// figure averages over whole passes, resets and ball making included; "frames/pass" says how many
// frames a pass takes.
// BM_AdderPass: one whole pass in turbo at speed 4, from the start button to the fifth bit.
// BM_AdderBusiestStage: the frame of the busiest stage in play. BM_AdderAllPairs: all 256 additions.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>

#include "adder/StepIndex.h"
#include "adder_driver.h"
#include "eng/engine.h"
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

}  // namespace

BENCHMARK_MAIN();
