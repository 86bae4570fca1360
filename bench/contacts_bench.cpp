// Contact detection per frame: balls rolling through a machine full of trigger volumes.
//
// BM_Contacts/N: N balls among 2,000 volumes on a machine-sized board; each frame every ball moves
// 0.1 to 0.5 units (a swept motion) and the world runs one detection. Cost should grow with N.
// BM_ContactsBoard/V: 100 balls, V volumes at the same density on a board sized to fit them. Cost
// should stay flat: a ball only looks at the volumes near its path.
// BM_ContactsBruteForce/N: the reference, the same machine and motion with every ball's sweep tested
// against every volume by the same exact test (volume shapes made once, no bookkeeping: the reference
// is favoured).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "eng/engine.h"
#include "eng/physics/collider.h"
#include "eng/physics/physics_world.h"
#include "eng/physics/rigidbody.h"
#include "narrow_phase.h"

namespace {

using eng::Vec3;

// 2,000 volumes on 80 x 45 units: a big machine of tracks, wires and slots.
constexpr float kDensity = 2000.0f / (80.0f * 45.0f);

struct Machine {
    eng::Engine engine;
    std::vector<eng::Transform*> balls;
    std::vector<Vec3> velocity;
    Vec3 size;

    Machine(int volumes, int ballCount) {
        float area = float(volumes) / kDensity;
        size = Vec3(std::sqrt(area * 16.0f / 9.0f), std::sqrt(area * 9.0f / 16.0f), 1.0f);
        std::mt19937 rng(7);
        auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
        engine.openScene("Machine", [&](eng::Scene& s) {
            for (int i = 0; i < volumes; ++i) {
                auto& g = s.createObject("volume");
                g.transform().setPosition({uni(0, size.x), uni(0, size.y), uni(-0.5f, 0.5f)});
                if (i % 5 == 0) {  // slots and gate boxes
                    g.transform().setLocalEulerAngles({0, 0, uni(0, 90)});
                    g.addComponent<eng::BoxCollider>(Vec3(0), Vec3(0.8f, 0.8f, 0.8f));
                } else {  // track entries and wire points
                    g.addComponent<eng::SphereCollider>(Vec3(0), 0.4f);
                }
            }
            for (int i = 0; i < ballCount; ++i) {
                auto& g = s.createObject("ball");
                g.transform().setPosition({uni(0, size.x), uni(0, size.y), 0});
                auto& rb = g.addComponent<eng::Rigidbody>();
                rb.isKinematic = true;
                rb.useGravity = false;
                rb.collisionDetectionMode = eng::CollisionDetectionMode::ContinuousSpeculative;
                g.addComponent<eng::SphereCollider>(Vec3(0), 0.25f).isTrigger = true;
                balls.push_back(&g.transform());
                float a = uni(0, 6.2831853f);
                velocity.push_back(uni(0.1f, 0.5f) * Vec3(std::cos(a), std::sin(a), 0));
            }
        });
        world().contacts();
    }

    eng::PhysicsWorld& world() { return engine.subsystem<eng::PhysicsWorld>(); }

    void move() {
        for (std::size_t i = 0; i < balls.size(); ++i) {
            Vec3 p = balls[i]->position() + velocity[i];
            for (int k = 0; k < 2; ++k)
                if (p[k] < 0 || p[k] > size[k]) velocity[i][k] = -velocity[i][k];  // bounce off the frame
            balls[i]->translate(velocity[i]);
        }
    }
    void step() {
        move();
        world().contacts();
    }
};

void run(benchmark::State& state, Machine& m) {
    double reports = 0, tests = 0, cells = 0;
    for (auto _ : state) {
        m.step();
        reports += double(m.world().lastStats().reports);
        tests += double(m.world().lastStats().exactTests);
        cells += double(m.world().lastStats().cells);
    }
    state.counters["cells/frame"] = benchmark::Counter(cells / double(state.iterations()));
    state.counters["reports/frame"] = benchmark::Counter(reports / double(state.iterations()));
    state.counters["tests/frame"] = benchmark::Counter(tests / double(state.iterations()));
}

void BM_Contacts(benchmark::State& state) {
    Machine m(2000, int(state.range(0)));
    run(state, m);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Contacts)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);

void BM_ContactsBoard(benchmark::State& state) {
    Machine m(int(state.range(0)), 100);
    run(state, m);
}
void BM_ContactsBruteForce(benchmark::State& state) {
    namespace phys = eng::phys;
    Machine m(2000, int(state.range(0)));
    std::vector<phys::Shape> volumes;
    for (auto* c : m.engine.findAll<eng::Collider>()) {
        const eng::Transform& t = c->transform();
        phys::D3 center(c->worldCenter());
        if (auto* box = dynamic_cast<eng::BoxCollider*>(c))
            volumes.push_back(
                phys::Shape::box(center, phys::DM3(glm::mat3_cast(t.rotation())),
                                 glm::abs(phys::D3(box->size) * phys::D3(t.lossyScale())) * 0.5));
        else if (auto* sphere = dynamic_cast<eng::SphereCollider*>(c); sphere && !sphere->isTrigger)
            volumes.push_back(phys::Shape::sphere(center, sphere->radius));
    }
    std::vector<phys::D3> from(m.balls.size());
    double hits = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < m.balls.size(); ++i) from[i] = phys::D3(m.balls[i]->position());
        m.move();
        for (std::size_t i = 0; i < m.balls.size(); ++i) {
            phys::Shape ball = phys::Shape::sphere(from[i], 0.25);
            phys::D3 delta = phys::D3(m.balls[i]->position()) - from[i];
            for (const phys::Shape& v : volumes) {
                double t0, t1;
                if (phys::sweepInterval(ball, delta, v, t0, t1)) ++hits;
            }
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["tests/frame"] = double(volumes.size() * m.balls.size());
    state.counters["overlaps/frame"] = hits / double(state.iterations());
}
BENCHMARK(BM_ContactsBruteForce)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_ContactsBoard)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMicrosecond);

}  // namespace
