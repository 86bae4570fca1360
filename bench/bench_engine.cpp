// bench_engine: what a frame and a query cost in a big scene where little moves.
//
//   build/release/bench/bench_engine
//
// The scene: N objects, each with two components that take no per-frame call, and one object in a
// hundred with one that updates. A frame's visits should follow the movers (about N/100), a query
// for a rare type what it finds, whatever N is.
#include <benchmark/benchmark.h>

#include "eng/engine.h"

namespace {

struct Still : eng::Component {
    RB_COMPONENT(Still)
};
struct Other : eng::Component {
    RB_COMPONENT(Other)
};
struct Mover : eng::Component {
    RB_COMPONENT(Mover)
public:
    void update() override { ++ticks; }
    void lateUpdate() override { ++ticks; }
    long ticks = 0;
};

void build(eng::Engine& engine, int n) {
    engine.openScene("Bench", [n](eng::Scene& s) {
        eng::GameObject* row = nullptr;
        for (int i = 0; i < n; ++i) {
            if (i % 50 == 0) row = &s.createObject("row");
            eng::GameObject& go = row->createChild("o");
            go.addComponent<Still>();
            go.addComponent<Other>();
            if (i % 100 == 0) go.addComponent<Mover>();
        }
    });
    engine.frame(1.0f / 60);  // start-up
}

// One whole frame of the engine (no subsystems).
void BM_FrameVisits(benchmark::State& state) {
    eng::Engine engine;
    build(engine, int(state.range(0)));
    for (auto _ : state) engine.frame(1.0f / 60);
    state.counters["components"] = double(state.range(0)) * 2.01;
}
BENCHMARK(BM_FrameVisits)->Arg(1000)->Arg(10000)->Arg(100000);

// A query for the rare type, as a press or a renderer makes it.
void BM_FindAllRare(benchmark::State& state) {
    eng::Engine engine;
    build(engine, int(state.range(0)));
    std::size_t found = 0;
    for (auto _ : state) found = engine.findAll<Mover>().size();
    state.counters["found"] = double(found);
}
BENCHMARK(BM_FindAllRare)->Arg(1000)->Arg(10000)->Arg(100000);

// The same query right after the hierarchy changed (an object made), which rebuilds its list.
void BM_FindAllAfterChange(benchmark::State& state) {
    eng::Engine engine;
    build(engine, int(state.range(0)));
    eng::GameObject& spare = engine.createObject("spare");
    for (auto _ : state) {
        spare.addComponent<Still>();
        benchmark::DoNotOptimize(engine.findAll<Mover>());
        state.PauseTiming();
        engine.frame(1.0f / 60);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FindAllAfterChange)->Arg(1000)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
