// What the developer overlays cost a frame, on the real full-adder scene headless (the scene with the
// most components): BM_OverlayFrame/0 without the overlay object, /1 with it closed, /2 with it open
// (frame graph and log window refreshed every frame, counts a few times a second). Closed should
// match absent within the noise.
#include <benchmark/benchmark.h>

#include "build_list.h"
#include "dev/DevOverlay.h"
#include "eng/engine.h"
#include "eng/game_object.h"
#include "eng/resources.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

void BM_OverlayFrame(benchmark::State& state) {
    eng::Resources::setRoot(RB_ASSETS);
    eng::Engine engine;
    engine.setScreenSize({1920, 1080});
    engine.setBuildList(rb::buildList());
    if (state.range(0) > 0) {
        auto& go = engine.createObject("DevOverlay");
        auto& dev = go.addComponent<rb::DevOverlay>();
        engine.dontDestroyOnLoad(go);
        dev.setOpen(state.range(0) == 2);
    }
    engine.openScene(rb::firstLevelOf(rb::LevelKind::Adder).scene);
    engine.runFrames(5, kDt);
    for (auto _ : state) engine.frame(kDt);
}
BENCHMARK(BM_OverlayFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
