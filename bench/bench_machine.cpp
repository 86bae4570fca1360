// The marble machine per frame: 10 wired gates (5 AND, 5 OR) fed by 20 input tracks, and 50 balls.
//
// BM_MachineFrame/speed: one engine frame at 60 frames per second (update, leg routines, contacts,
// destroys). Per run, 20 input balls roll through the gates' wires, each gate fires and makes its
// output ball (10), while 20 more balls circle the corridors between the gates; when every gate has
// fired and its balls have come to rest, the controller resets the run and the next one is laid out,
// so the figure includes the resets and the ball factory. Goal: under 100 microseconds per frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "eng/engine.h"
#include "prefabs/prefabs.h"
#include "shell/MatManager.h"
#include "shell/Setting.h"
#include "sim/Ball.h"
#include "sim/ControlGame.h"
#include "sim/GetMaterial.h"
#include "sim/Logic_AND_OR.h"
#include "sim/TrakeMove.h"

namespace {

using eng::Vec3;
namespace pf = rb::prefabs;

constexpr int kColumns = 5, kRows = 2;
constexpr float kPitchX = 10, kPitchZ = 16;
constexpr float kRunUp = 8;  // input balls wait this far before their lane

class Driver : public eng::Component {
    RB_COMPONENT(Driver)
public:
    rb::ControlGame* control = nullptr;
    std::vector<rb::Logic_AND_OR*> gates;
    std::vector<rb::TrakeMove*> inputs;
    std::vector<rb::PointPath> loops;
    int runs = 0;
    int quiet = 0;  // frames since every gate fired

    void update() override {
        for (auto* g : gates)
            if (!(g->a && g->b)) return;
        if (++quiet < 40) return;  // let the last balls come to rest
        quiet = 0;
        control->OnClickResetPassBtu();
        layOut();
    }

    void layOut() {
        ++runs;
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            bool v = ((runs + int(i)) / 2) % 2 == 1;  // every input pair over four runs
            rb::MatManager::Mat->GetBallObj(v, inputs[i]->inPoint->transform().position());
            inputs[i]->OnClickStart(true);
        }
        for (std::size_t i = 0; i < loops.size(); ++i) {
            auto& go = rb::MatManager::Mat->GetBallObj(i % 2 == 0, loops[i].front());
            auto* ball = go.getComponent<rb::Ball>();
            const rb::PointPath* path = &loops[i];
            ball->ActionEndBall().subscribe(ball, "again",
                                            [ball, path] { ball->BallMoveStart(*path, 1, false); });
            ball->BallMoveStart(*path, 1, false);
        }
    }
};

struct Machine {
    eng::Engine engine;
    Driver* driver = nullptr;

    explicit Machine(int speed) {
        engine.openScene("Machine", [&](eng::Scene& s) {
            auto reg = pf::makeSimRegistry(s);
            reg.setting->SetSpeed(speed);
            auto& root = s.createObject("Machine");
            driver = &root.addComponent<Driver>();
            driver->control = &root.addComponent<rb::ControlGame>();
            for (int r = 0; r < kRows; ++r)
                for (int c = 0; c < kColumns; ++c) {
                    Vec3 at{float(c) * kPitchX, 0, float(r) * kPitchZ};
                    int n = r * kColumns + c;
                    auto g = pf::makeWiredGate(root, {.name = "Gate" + std::to_string(n),
                                                      .kind = n % 2 ? rb::Logic::OR : rb::Logic::AND,
                                                      .origin = at,
                                                      .ballOut = at + Vec3(0, 0, 6)});
                    driver->gates.push_back(g.gate);
                    for (const pf::Lane* lane : {&g.laneA, &g.laneB}) {
                        pf::TrackSpec t =
                            pf::feedTrack(*lane, "Input" + std::to_string(driver->inputs.size()));
                        t.in = lane->from - Vec3(0, 0, kRunUp);
                        driver->inputs.push_back(&pf::makeTrack(root, t));
                    }
                }
            // Corridors between the gate columns: long loops that touch nothing.
            for (int i = 0; i < 20; ++i) {
                float x = float(i % kColumns) * kPitchX + 5 + (i / kColumns % 2 ? 0.6f : -0.6f);
                float z0 = -12.0f + float(i / (2 * kColumns)) * 3.0f;
                driver->loops.push_back({{x, 0, z0}, {x, 0, 26}, {x + 0.01f, 0, 26}, {x + 0.01f, 0, z0}});
            }
        });
        engine.frame(1.0f / 60.0f);  // the parts start (a track's set-up closes its gate)
        driver->layOut();
        for (int i = 0; i < 600; ++i) engine.frame(1.0f / 60.0f);  // into the steady rhythm
    }
};

void BM_MachineFrame(benchmark::State& state) {
    Machine m(int(state.range(0)));
    std::size_t balls = 0;
    std::int64_t frames = 0;
    int runsBefore = m.driver->runs;
    for (auto _ : state) {
        m.engine.frame(1.0f / 60.0f);
        if ((++frames & 15) == 0) balls += m.engine.findAll<rb::Ball>().size();
    }
    state.counters["balls"] = benchmark::Counter(double(balls) / double(frames / 16 ? frames / 16 : 1));
    state.counters["runs"] = double(m.driver->runs - runsBefore);
    state.SetItemsProcessed(frames);
}
BENCHMARK(BM_MachineFrame)->ArgName("speed")->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace
