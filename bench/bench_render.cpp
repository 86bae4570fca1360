// bench_render: frame time of the window backend at 1920 x 1080 and the game's start-up.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" env LIBGL_ALWAYS_SOFTWARE=1 build/release/bench/bench_render
//
// Frames: an empty clear-and-swap frame, then whole frames (input, simulation, drawing, swap, finish)
// of the busiest scene of the build list and of a machine the size of the full adder, each reported
// with its ratio to the empty frame of the same run (goals: under 8 ms and under 3 x empty).
// Pacing: the frame times of the busiest run, the full adder in turbo at speed 4 (goals: p99 under
// 16.7 ms and under 3 x empty), and of an empty scene through the same loop, for the machine's own
// spread of frame times.
// Start-up: the game started as a returning player until its first menu frames, as a separate
// process, with its peak resident memory (goals: under 0.5 s and 150 MB); the peak memory of the busiest
// scene beside that of an empty SDL + GL window of the same size.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "adder_driver.h"
#include "build_list.h"
#include "eng/backend/sdl.h"
#include "eng/engine.h"
#include "eng/game_object.h"
#include "eng/render.h"
#include "eng/resources.h"
#include "eng/ui/ui.h"

namespace {

namespace fs = std::filesystem;

std::unique_ptr<eng::SdlPlatform> window;
double emptyFrameNs = 0;  // the median of the empty frame's rounds
std::vector<double> emptyRounds;

// CPU time of the whole process, every thread (the software renderer's too), in ms: what a frame
// costs a battery, where wall time only tells how soon it is done.
double processCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) * 1e-3; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

bool openWindow() {
    if (window) return true;
    eng::WindowOptions o;
    o.width = 1920;
    o.height = 1080;
    o.vsync = false;
    o.maxFps = 0;
    o.audio = false;
    std::string why;
    window = eng::SdlPlatform::create(o, &why);
    if (!window) std::fprintf(stderr, "bench_render: no window (%s); run it under xvfb-run\n", why.c_str());
    return window != nullptr;
}

std::size_t meshCount(eng::Engine& e) {
    return e.findAll<eng::MeshRenderer>().size();
}

// The build-list scene with the most renderers, opened on its own.
int busiestScene() {
    eng::Engine e;
    e.setBuildList(rb::buildList());
    int best = rb::kMainMenuScene;
    std::size_t most = 0;
    for (int i = 1; i < int(e.buildList().size()); ++i) {
        e.openScene(i);
        e.runFrames(2, 1.0f / 60);
        std::size_t n = meshCount(e);
        if (n > most) most = n, best = i;
    }
    return best;
}

// A machine the size of the full adder: four bit columns of wired gates with their rails, balls on
// the way, lamps lit, labelled housings and result plates, under a panel of buttons with labels.
void adderSizedMachine(eng::Scene& s) {
    auto mat = [](const char* n, eng::Color c, eng::Color e = eng::Color::black()) {
        return eng::makeMaterial(n, c, e);
    };
    auto white = mat("ballWhite", {0.93f, 0.93f, 0.9f, 1}), black = mat("ballBlack", {0.16f, 0.17f, 0.2f, 1});
    auto rail = mat("rail", {0.6f, 0.5f, 0.38f, 1}),
         lit = mat("lit", {1, 0.85f, 0.4f, 1}, {1, 0.7f, 0.25f, 1});
    auto housing = mat("housing", {0.3f, 0.42f, 0.6f, 1});
    auto& cam = s.createObject("Camera").addComponent<eng::Camera>();
    cam.target = {0, 0, 0};
    cam.distance = 34;
    auto mesh = [](eng::GameObject& go, eng::Mesh m, eng::MaterialPtr p) -> eng::MeshRenderer& {
        auto& r = go.addComponent<eng::MeshRenderer>();
        r.mesh = m;
        r.material = std::move(p);
        return r;
    };
    const char* kinds[] = {"XOR", "AND", "OR", "XOR", "AND"};
    for (int col = 0; col < 4; ++col) {
        float x = -15 + 10.0f * float(col);
        for (int g = 0; g < 5; ++g) {
            float z = -8 + 4.0f * float(g);
            auto& gate = s.createObject("Gate");
            gate.transform().setPosition({x, 0.5f, z});
            gate.transform().setLocalScale({2, 1, 1.2f});
            mesh(gate, eng::Mesh::Cube, housing).label = kinds[g];
            auto& lamp = s.createObject("Lamp");
            lamp.transform().setPosition({x + 1.4f, 0.6f, z});
            lamp.transform().setLocalScale(eng::Vec3(0.35f));
            mesh(lamp, eng::Mesh::Sphere, lit);
            lamp.addComponent<eng::PointLight>().color = {1, 0.7f, 0.25f, 1};
            for (int w = 0; w < 2; ++w) {
                auto& wire = s.createObject("Wire");
                auto& t = mesh(wire, eng::Mesh::Tube, w ? white : black);
                t.radius = 0.05f;
                t.points = {{x - 3, 0.2f, z - 1 + 2.0f * float(w)},
                            {x - 1, 0.2f, z - 1 + 2.0f * float(w)},
                            {x - 1, 0.2f, z - 0.3f + 0.6f * float(w)}};
            }
        }
        for (int r = 0; r < 12; ++r) {
            auto& track = s.createObject("Track");
            auto& t = mesh(track, eng::Mesh::Tube, rail);
            t.radius = 0.07f;
            float z = -9 + 1.6f * float(r);
            t.points = {{x - 4, 0, z},
                        {x - 2, 0, z},
                        {x - 2, 0, z + 0.8f},
                        {x + 3, 0, z + 0.8f},
                        {x + 3, -0.5f, z + 1.4f}};
        }
        for (int b = 0; b < 16; ++b) {
            auto& ball = s.createObject("Ball");
            ball.transform().setPosition({x - 3 + 0.4f * float(b), 0.3f, -9 + 1.2f * float(b)});
            ball.transform().setLocalScale(eng::Vec3(0.5f));
            mesh(ball, eng::Mesh::Sphere, b % 2 ? white : black);
        }
        for (int k = 0; k < 2; ++k) {
            auto& plate = s.createObject("Plate");
            plate.transform().setPosition({x + 2.0f * float(k), -0.9f, 11});
            plate.transform().setLocalScale({1.5f, 0.1f, 1.5f});
            mesh(plate, eng::Mesh::Cube, k ? white : black);
        }
    }
    auto& canvas = s.createObject("Canvas");
    canvas.addComponent<eng::Canvas>();
    for (int i = 0; i < 24; ++i) {
        auto& b = canvas.createChild("Bit" + std::to_string(i));
        auto& rt = b.addComponent<eng::RectTransform>();
        rt.sizeDelta = {140, 110};
        rt.setAnchoredPosition({-800 + 140.0f * float(i % 12), -380 - 130.0f * float(i / 12)});
        b.addComponent<eng::Image>().color = {0.98f, 0.78f, 0.25f, 1};
        b.addComponent<eng::Button>();
        b.addComponent<eng::Shadow>();
        auto& t = b.createChild("Label");
        t.addComponent<eng::RectTransform>().stretchToParent();
        auto& text = t.addComponent<eng::Text>();
        text.text = i % 3 ? "1" : "输入";
        text.fontSize = 44;
    }
}

void BM_EmptyFrame(benchmark::State& state) {
    if (!openWindow()) return state.SkipWithError("no window");
    eng::Engine engine;
    auto t0 = std::chrono::steady_clock::now();
    double cpu0 = processCpuMs();
    std::int64_t n = 0;
    for (auto _ : state) {
        window->drawClearOnly(engine);
        window->swap();
        window->finish();
        ++n;
    }
    state.counters["cpu_all_threads_ms"] = (processCpuMs() - cpu0) / double(std::max<std::int64_t>(n, 1));
    emptyRounds.push_back(
        double(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0)
                   .count()) /
        double(std::max<std::int64_t>(n, 1)));
    std::vector<double> sorted = emptyRounds;
    std::sort(sorted.begin(), sorted.end());
    emptyFrameNs = sorted[sorted.size() / 2];
}

void frameBench(benchmark::State& state, const std::string& name,
                const std::function<void(eng::Engine&)>& open) {
    if (!openWindow()) return state.SkipWithError("no window");
    eng::Engine engine;
    engine.setBuildList(rb::buildList());
    open(engine);
    window->attach(engine);
    for (int i = 0; i < 10; ++i) {  // warm the text rasters
        engine.frame(1.0f / 60);
        window->present(engine);
    }
    // RB_BENCH_SHOTS=DIR keeps a picture of each benchmarked scene, to see what was measured.
    if (const char* dir = std::getenv("RB_BENCH_SHOTS")) {
        std::string why;
        window->screenshot(std::string(dir) + "/" + name + ".png", &why);
    }
    auto t0 = std::chrono::steady_clock::now();
    std::int64_t n = 0;
    for (auto _ : state) {
        window->pollEvents(engine);
        engine.frame(1.0f / 60);
        // Drawn whether or not it changed: this is the cost of a frame that must be drawn.
        window->drawFrame(engine);
        window->swap();
        window->finish();
        ++n;
    }
    double ns =
        double(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0)
                   .count()) /
        double(std::max<std::int64_t>(n, 1));
    state.counters["draw_calls"] = window->drawCalls();
    state.counters["renderers"] = double(meshCount(engine));
    if (emptyFrameNs > 0) state.counters["x_empty_frame"] = ns / emptyFrameNs;
}

void BM_FrameBusiestScene(benchmark::State& state) {
    static int scene = busiestScene();
    state.SetLabel(rb::buildList()[std::size_t(scene)].name);
    frameBench(state, "busiest", [](eng::Engine& e) { e.openScene(scene); });
}

void BM_FrameAdderSizedMachine(benchmark::State& state) {
    frameBench(state, "adder_sized", [](eng::Engine& e) { e.openScene("AdderSized", adderSizedMachine); });
}

// The busiest run: the full adder in turbo at speed 4, pair after pair, in the window's own loop (a
// frame is drawn when it changed, which in turbo is every frame). Each frame's time from input to the
// finished picture; p50, p99 and the worst frame, and p99 against the empty frame.
// Frame times through the window's own loop, `frame` being one whole frame: p50, p99, the worst
// frame, the game thread's p99 and the CPU time of every thread a frame.
void pacing(benchmark::State& state, const std::function<void()>& frame) {
    std::vector<double> ms, cpu;
    auto thread = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
    };
    auto drawnBefore = window->framesDrawn();
    double cpu0 = processCpuMs();
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        double c0 = thread();
        frame();
        cpu.push_back(thread() - c0);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["cpu_all_threads_ms"] =
        (processCpuMs() - cpu0) / double(std::max<std::size_t>(ms.size(), 1));
    std::sort(ms.begin(), ms.end());
    std::sort(cpu.begin(), cpu.end());
    auto at = [&](const std::vector<double>& v, double q) {
        return v[std::min(v.size() - 1, std::size_t(q * double(v.size())))];
    };
    state.counters["p50_ms"] = at(ms, 0.5);
    state.counters["p99_ms"] = at(ms, 0.99);
    state.counters["worst_ms"] = ms.back();
    // The game's own thread (simulation, gathering, GL calls); the rest of a frame is the renderer's.
    state.counters["p99_main_thread_ms"] = at(cpu, 0.99);
    state.counters["drawn"] = double(window->framesDrawn() - drawnBefore) / double(ms.size());
    if (emptyFrameNs > 0) state.counters["p99_x_empty"] = at(ms, 0.99) * 1e6 / emptyFrameNs;
}

void BM_FramePacingFullAdderTurbo(benchmark::State& state) {
    if (!openWindow()) return state.SkipWithError("no window");
    eng::Resources::setRoot(RB_ASSETS);
    eng::Engine engine;
    engine.setBuildList(rb::buildList());
    window->attach(engine);
    rbbench::AdderDriver adder(engine, true, 4);
    auto frame = [&] {
        window->pollEvents(engine);
        engine.frame(1.0f / 60);
        window->present(engine);
        window->finish();
        adder.afterFrame();
    };
    for (int i = 0; i < 30; ++i) frame();  // warm the text rasters
    if (const char* dir = std::getenv("RB_BENCH_SHOTS")) {
        for (int i = 0; i < 150; ++i) frame();  // the machine well under way
        std::string why;
        window->screenshot(std::string(dir) + "/pacing.png", &why);
    }
    pacing(state, frame);
    state.counters["passes"] = double(adder.passes());
}

// The same loop with nothing in the scene but a camera, drawn every frame: how far this machine's
// own jitter alone spreads a frame that does nothing but clear and swap (its p99 against its p50).
void BM_FramePacingEmpty(benchmark::State& state) {
    if (!openWindow()) return state.SkipWithError("no window");
    eng::Engine engine;
    engine.openScene("Empty", [](eng::Scene& s) { s.createObject("Camera").addComponent<eng::Camera>(); });
    window->attach(engine);
    auto frame = [&] {
        window->pollEvents(engine);
        engine.frame(1.0f / 60);
        engine.requestRedraw();
        window->present(engine);
        window->finish();
    };
    for (int i = 0; i < 30; ++i) frame();
    pacing(state, frame);
}

// ---- start-up

struct Run {
    double seconds = 0;
    long maxRssKb = 0;
    int status = -1;
};

// Waits for the child started at t0: its wall time, peak memory and status.
Run waitFor(pid_t pid, std::chrono::steady_clock::time_point t0) {
    Run r;
    int status = 0;
    rusage use{};
    wait4(pid, &status, 0, &use);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.maxRssKb = use.ru_maxrss;
    r.status = status;
    return r;
}

Run runProgram(std::string bin, const std::vector<std::string>& args) {
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        argv.push_back(bin.data());
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (!freopen("/dev/null", "w", stdout)) _exit(127);
        execv(bin.c_str(), argv.data());
        _exit(127);
    }
    return waitFor(pid, t0);
}

Run runGame(const std::vector<std::string>& args) {
    return runProgram(RB_GAME_BINARY, args);
}

std::string writeScript(const std::string& name, const std::string& text) {
    auto p = fs::temp_directory_path() / ("rb_bench_" + std::to_string(::getpid()) + "_" + name);
    std::ofstream(p) << text;
    return p.string();
}

// Launch to exit, timed as scripts/perf-report times the reference window: the program spawned
// without copying this process (posix_spawn, as Python's subprocess does), with no sound device as
// the reference is run (SDL_AUDIODRIVER=dummy unless the caller chose one).
Run launchGame(const std::vector<std::string>& args) {
    std::string bin = RB_GAME_BINARY;
    std::vector<std::string> copy = args;
    std::vector<char*> argv{bin.data()};
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    if (!std::getenv("SDL_AUDIODRIVER")) env.emplace_back("SDL_AUDIODRIVER=dummy");
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    Run r;
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, bin.c_str(), &io, nullptr, argv.data(), envp.data()) == 0) r = waitFor(pid, t0);
    posix_spawn_file_actions_destroy(&io);
    return r;
}

void BM_StartupToMenu(benchmark::State& state) {
    if (!openWindow()) return state.SkipWithError("no window");
    // A returning player who accepted the notice: the boot goes straight on to the menu.
    std::string data = (fs::temp_directory_path() / ("rb_bench_data_" + std::to_string(::getpid()))).string();
    fs::remove_all(data);
    runGame(
        {"--headless", "--data-dir", data, "--script",
         writeScript(
             "accept.txt",
             "wait 0.5\npress Manager.privacySure\nwait 0.5\npress MainUI.mainBtn[0]\nwait 0.5\nquit\n")});
    // Ends with the menu's first frame on screen: a count of steps would end before it where the boot's
    // frame is slow (its steps run in one frame) and after a few more where it is fast.
    std::string script = writeScript("menu.txt", "until-log \"To main.\" 10\nuntil-shown\nquit\n");
    constexpr int kRuns = 5;  // the median, as of the reference's five
    long rss = 0;
    for (auto _ : state) {
        std::vector<double> times;
        for (int i = 0; i < kRuns; ++i) {
            Run r = launchGame({"--window", "1920x1080", "--data-dir", data, "--script", script});
            if (!WIFEXITED(r.status) || WEXITSTATUS(r.status) != 0) break;
            times.push_back(r.seconds);
            rss = std::max(rss, r.maxRssKb);
        }
        if (times.size() < std::size_t(kRuns)) {
            state.SkipWithError("the game did not reach the menu");
            break;
        }
        std::sort(times.begin(), times.end());
        state.SetIterationTime(times[kRuns / 2]);
    }
    state.counters["peak_rss_MB"] = double(rss) / 1024;
    fs::remove_all(data);
}

void BM_PeakMemoryBusiestScene(benchmark::State& state) {
    if (!openWindow()) return state.SkipWithError("no window");
    static int scene = busiestScene();
    std::string data = (fs::temp_directory_path() / ("rb_bench_mem_" + std::to_string(::getpid()))).string();
    std::string script = writeScript("level.txt", "frames 120\nquit\n");
    long rss = 0;
    for (auto _ : state) {
        Run r = runGame({"--window", "1920x1080", "--scene", std::to_string(scene), "--data-dir", data,
                         "--script", script});
        state.SetIterationTime(r.seconds);
        rss = std::max(rss, r.maxRssKb);
    }
    state.SetLabel(rb::buildList()[std::size_t(scene)].name);
    state.counters["peak_rss_MB"] = double(rss) / 1024;
    fs::remove_all(data);
}

// The reference for memory: this program as an empty SDL + GL window of the same size, clearing and
// swapping 120 frames (see main).
void BM_PeakMemoryEmptyWindow(benchmark::State& state) {
    if (!openWindow()) return state.SkipWithError("no window");
    long rss = 0;
    for (auto _ : state) {
        Run r = runProgram("/proc/self/exe", {"--empty-window"});
        state.SetIterationTime(r.seconds);
        rss = std::max(rss, r.maxRssKb);
    }
    state.counters["peak_rss_MB"] = double(rss) / 1024;
}

int emptyWindow() {
    if (!openWindow()) return 1;
    eng::Engine engine;
    for (int i = 0; i < 120; ++i) {
        window->drawClearOnly(engine);
        window->swap();
    }
    window.reset();
    return 0;
}

// Frames for counting instructions under callgrind, which times nothing but counts repeatably:
//   LP_NUM_THREADS=0 valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*countedFrames*'
//       bench_render --count-frames busiest|turbo|empty N
// (LP_NUM_THREADS=0 has the software renderer draw on the calling thread, inside the count).
__attribute__((noinline)) void countedFrames(eng::Engine& engine, bool empty, int n,
                                             const std::function<void()>& afterFrame) {
    for (int i = 0; i < n; ++i) {
        if (empty) {
            window->drawClearOnly(engine);
        } else {
            engine.frame(1.0f / 60);
            window->drawFrame(engine);
        }
        window->swap();
        window->finish();
        afterFrame();
    }
}

// busiest: the build list's busiest scene; turbo: the full adder in turbo at speed 4 under way, the
// pacing benchmark's frames; empty: clear and swap.
int countFrames(const std::string& what, int n) {
    if (!openWindow() || (what != "busiest" && what != "empty" && what != "turbo") || n <= 0) return 2;
    if (what == "turbo") eng::Resources::setRoot(RB_ASSETS);  // as the pacing benchmark has it
    eng::Engine engine;
    engine.setBuildList(rb::buildList());
    std::unique_ptr<rbbench::AdderDriver> adder;
    if (what == "busiest") engine.openScene(busiestScene());
    if (what == "turbo") adder = std::make_unique<rbbench::AdderDriver>(engine, true, 4);
    window->attach(engine);
    auto after = [&] {
        if (adder) adder->afterFrame();
    };
    // Warm the text rasters and the shaders; the adder's balls well under way.
    for (int i = 0; i < (adder ? 150 : 10); ++i) {
        engine.frame(1.0f / 60);
        window->drawFrame(engine);
        window->swap();
        after();
    }
    countedFrames(engine, what == "empty", n, after);
    window.reset();
    return 0;
}

}  // namespace

// Three rounds each, reported by their median: the software renderer shares the machine's cores, so
// single runs wander with whatever else is running.
BENCHMARK(BM_EmptyFrame)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FrameBusiestScene)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FrameAdderSizedMachine)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FramePacingFullAdderTurbo)->Unit(benchmark::kMillisecond)->Iterations(1500);
BENCHMARK(BM_FramePacingEmpty)->Unit(benchmark::kMillisecond)->Iterations(1500);
BENCHMARK(BM_StartupToMenu)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_PeakMemoryBusiestScene)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_PeakMemoryEmptyWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--empty-window") return emptyWindow();
    if (argc == 4 && std::string(argv[1]) == "--count-frames")
        return countFrames(argv[2], std::atoi(argv[3]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    window.reset();
    benchmark::Shutdown();
    return 0;
}
