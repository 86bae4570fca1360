// bench_idle: the window loop standing still, the menu and the full adder waiting for input.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" env LIBGL_ALWAYS_SOFTWARE=1 build/release/bench/bench_idle
//
// Each iteration is one second of real time through the program's own loop (at the player's frame
// cap), after the scene's opening moves have settled. Counters a second: the loop's wake-ups (frames,
// a sleep included), the steps it ran, the frames it drew, the heap allocations made and the process's
// CPU time (goals: a few wake-ups, no allocations, under 5 ms of CPU).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "build_list.h"
#include "eng/backend/sdl.h"
#include "eng/engine.h"
#include "eng/frame_loop.h"
#include "shell/LevelCatalogue.h"

namespace {

std::atomic<unsigned long long> allocations{0};

}  // namespace

// ---- counting allocations

void* operator new(std::size_t n) {
    ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// The replaced new above is malloc's: freeing its blocks is right, whatever the compiler assumes.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

using Clock = std::chrono::steady_clock;

double processCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) * 1e-3; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

// The scene of the benchmark's argument in a 1280x720 window, run through the loop until its opening
// moves have settled: a second and a half with nothing drawn, at most 20 s. Null (the benchmark
// skipped) without a window.
struct Settled {
    std::unique_ptr<eng::SdlPlatform> window;
    eng::Engine engine;
    std::unique_ptr<eng::FrameLoop> loop;
};
std::unique_ptr<Settled> settledScene(benchmark::State& state, int maxFps) {
    eng::WindowOptions o;
    o.width = 1280;
    o.height = 720;
    o.vsync = false;
    o.maxFps = maxFps;
    o.audio = false;
    std::string why;
    auto s = std::make_unique<Settled>();
    s->window = eng::SdlPlatform::create(o, &why);
    if (!s->window) {
        state.SkipWithError(("no window (" + why + "); run it under xvfb-run").c_str());
        return nullptr;
    }
    s->engine.setBuildList(rb::buildList());
    s->window->attach(s->engine);
    s->engine.openScene(int(state.range(0)));
    s->loop = std::make_unique<eng::FrameLoop>(s->engine, *s->window, 1.0f / 60.0f);
    for (auto limit = Clock::now() + std::chrono::seconds(20); Clock::now() < limit;) {
        auto drawn = s->window->framesDrawn();
        for (auto end = Clock::now() + std::chrono::milliseconds(1500); Clock::now() < end;) s->loop->frame();
        if (s->window->framesDrawn() == drawn) break;
    }
    return s;
}

void BM_IdleSecond(benchmark::State& state) {
    auto s = settledScene(state, 120);  // the pace its figures were first measured at
    if (!s) return;
    auto& window = s->window;
    auto& loop = *s->loop;
    double wakes = 0, steps = 0, drawn = 0, allocs = 0, cpu = 0, seconds = 0;
    for (auto _ : state) {
        const auto d0 = window->framesDrawn();
        const auto a0 = allocations.load();
        const double c0 = processCpuMs();
        const auto t0 = Clock::now();
        while (Clock::now() - t0 < std::chrono::seconds(1)) {
            loop.frame();
            ++wakes;
            steps += loop.lastFrameSteps();
        }
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        drawn += double(window->framesDrawn() - d0);
        allocs += double(allocations.load() - a0);
        cpu += processCpuMs() - c0;
    }
    state.counters["wakeups/s"] = wakes / seconds;
    state.counters["steps/s"] = steps / seconds;
    state.counters["drawn/s"] = drawn / seconds;
    state.counters["allocs/s"] = allocs / seconds;
    state.counters["cpu_ms/s"] = cpu / seconds;
}

// One step and one present with nothing moving, as a woken loop runs them (no sleep): the step's
// visits, the gathering and the comparison that finds nothing to draw. Counters a frame.
void BM_IdleFrame(benchmark::State& state) {
    auto s = settledScene(state, 0);
    if (!s) return;
    auto& window = s->window;
    auto& engine = s->engine;
    const auto d0 = window->framesDrawn();
    const auto a0 = allocations.load();
    double frames = 0;
    for (auto _ : state) {
        engine.frame(1.0f / 60.0f);
        window->present(engine);
        ++frames;
    }
    state.counters["allocs/frame"] = double(allocations.load() - a0) / frames;
    state.counters["drawn/frame"] = double(window->framesDrawn() - d0) / frames;
}

}  // namespace

BENCHMARK(BM_IdleFrame)
    ->ArgName("scene")
    ->Arg(rb::kMainMenuScene)
    ->Arg(rb::levelScene(9))
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(600);

BENCHMARK(BM_IdleSecond)
    ->ArgName("scene")
    ->Arg(rb::kMainMenuScene)
    ->Arg(rb::levelScene(9))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

BENCHMARK_MAIN();
