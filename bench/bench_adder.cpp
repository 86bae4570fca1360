// The full adder, the real level 9 scene headless: what one pass costs to simulate.
//
// BM_AdderFrame/turbo: one engine frame at 60 frames per second (update, leg routines, contacts, the
// sequencer, destroys) while the machine adds pair after pair: set A and B, start (in turbo at speed 4
// when turbo is 1, else in play at speed 2), run until the fifth result bit is read, reset. So the
// figure averages over whole passes, resets and ball making included; "frames/pass" says how many
// frames a pass takes.
// BM_AdderPass: one whole pass in turbo at speed 4, from the start button to the fifth bit.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "adder/ControlFull.h"
#include "adder/InputButton.h"
#include "adder/RunControls.h"
#include "build_list.h"
#include "eng/engine.h"
#include "eng/resources.h"
#include "eng/ui/widgets.h"
#include "sim/ControlGame.h"
#include "shell/MatManager.h"
#include "shell/Setting.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

void clearLevelEvents() {
    for (eng::EventBase* e : std::initializer_list<eng::EventBase*>{
             &rb::ControlGame::ResetPass, &rb::ControlGame::ResetLot, &rb::ControlGame::ResetLotForBall,
             &rb::ControlGame::PassEnd, &rb::ControlFull::LotActionOnce, &rb::ControlFull::StepActionAll,
             &rb::ControlFull::StepPause, &rb::ControlFull::StepPlaying, &rb::ControlFull::InputActionA,
             &rb::ControlFull::InputActionB, &rb::ControlFull::ScoreAction})
        e->clear();
}

// Drives the scene through its buttons' click events.
class Adder {
public:
    explicit Adder(bool turbo) : turbo_(turbo) {
        clearLevelEvents();
        eng::Resources::setRoot(RB_ASSETS);
        engine_.setBuildList(rb::buildList());
        engine_.openScene(rb::kFirstLevelScene + 9);
        engine_.runFrames(2, kDt);
        rb::ControlFull::ScoreAction.subscribe([this](int lot, const std::vector<bool>&) {
            if (lot == 4) done_ = true;
        });
        start();
    }
    ~Adder() { clearLevelEvents(); }

    // One frame; a finished pass is reset and the next pair started.
    void frame() {
        engine_.frame(kDt);
        ++frames_;
        if (!done_) return;
        ++passes_;
        rb::ControlFullUI::PlusBtu->resetBtu->onClick.raise();
        start();
    }
    bool done() const { return done_; }
    void runPass() {
        while (!done_) {
            engine_.frame(kDt);
            ++frames_;
        }
        ++passes_;
        rb::ControlFullUI::PlusBtu->resetBtu->onClick.raise();
        start();
    }
    double framesPerPass() const { return passes_ ? double(frames_) / double(passes_) : 0; }

private:
    void start() {
        done_ = false;
        rb::PlusButtonUI& plus = *rb::ControlFullUI::PlusBtu;
        const int a = pair_ % 16, b = (pair_ / 16) % 16;
        ++pair_;
        for (auto* panel : {plus.inputButtonA.get(), plus.inputButtonB.get()}) {
            const int v = panel == plus.inputButtonA.get() ? a : b;
            for (int i = 0; i < 4; ++i)
                if (bool((v >> i) & 1)) panel->OnClickIBit(i);
        }
        plus.plusBtu->onClick.raise();
        rb::MatManager::Set->SetSpeed(turbo_ ? 4 : 2);
        if (turbo_) rb::ControlFullUI::PlayBtu->OnClickPlay();
    }

    eng::Engine engine_;
    bool turbo_;
    bool done_ = false;
    int pair_ = 7;
    long long frames_ = 0;
    long long passes_ = 0;
};

void BM_AdderFrame(benchmark::State& state) {
    Adder adder(state.range(0) != 0);
    for (auto _ : state) adder.frame();
    state.counters["frames/pass"] = adder.framesPerPass();
}
BENCHMARK(BM_AdderFrame)->ArgName("turbo")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_AdderPass(benchmark::State& state) {
    Adder adder(true);
    for (auto _ : state) adder.runPass();
    state.counters["frames/pass"] = adder.framesPerPass();
}
BENCHMARK(BM_AdderPass)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
