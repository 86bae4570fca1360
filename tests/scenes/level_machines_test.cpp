// [Scenes][Machines] The gate levels' machines, as the layout helper builds them, driven by their own
// balls: for every input pair and every order in which the inputs can leave, the result slots report
// the gate's truth function, once each and in slot order; a run reset clears the machine for the next.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "eng/engine.h"
#include "eng/game_object.h"
#include "eng/log.h"
#include "layout/layout.h"
#include "level_events.h"
#include "levels/machines.h"
#include "prefabs/prefabs.h"
#include "shell/MatManager.h"
#include "sim/Ball.h"
#include "sim/ControlGame.h"
#include "sim/GetMaterial.h"
#include "sim/GetScoreBit.h"
#include "sim/TrakeMove.h"
#include "test_support.h"

namespace {

using rb::layout::Machine;
using rb::layout::Netlist;
namespace machines = rb::scenes::machines;

// How the input balls leave: A, then B when A's first track arrives (the gate levels); the other way
// round; or both at once (the half adder).
enum class Leave { AFirst, BFirst, Together };

struct MachineCase {
    const char* name;
    std::function<Netlist()> netlist;
    int inputs;
    std::function<std::vector<bool>(bool, bool)> truth;  // the slots' bits, in slot order
};

void PrintTo(const MachineCase& c, std::ostream* os) {
    *os << c.name;
}
void PrintTo(Leave l, std::ostream* os) {
    *os << int(l);
}

const MachineCase kMachines[] = {
    {"Lesson", machines::lesson, 1, [](bool a, bool) { return std::vector<bool>{a}; }},
    {"AND", machines::andGate, 2, [](bool a, bool b) { return std::vector<bool>{a && b}; }},
    {"OR", machines::orGate, 2, [](bool a, bool b) { return std::vector<bool>{a || b}; }},
    {"NOT", machines::notGate, 1, [](bool a, bool) { return std::vector<bool>{!a}; }},
    {"NAND", machines::nandGate, 2, [](bool a, bool b) { return std::vector<bool>{!(a && b)}; }},
    {"XOR", machines::xorGate, 2, [](bool a, bool b) { return std::vector<bool>{a != b}; }},
    {"HalfAdder", machines::halfAdder, 2,
     [](bool a, bool b) {
         return std::vector<bool>{a != b, a && b};
     }},
};

class MachineTruth : public rbtest::EngineTest,
                     public ::testing::WithParamInterface<std::tuple<MachineCase, Leave>> {
protected:
    eng::LogCapture log;
    Machine m;
    struct Report {
        std::size_t slot;
        bool bit;
    };
    std::vector<Report> reports;

    void SetUp() override { rbtest::clearLevelEvents(); }
    void TearDown() override { rbtest::clearLevelEvents(); }

    void open(const Netlist& net) {
        scene([&](eng::Scene& s) {
            rb::prefabs::makeSimRegistry(s);
            auto& root = s.createObject("Machine");
            m = rb::layout::build(root, net);
        });
        for (std::size_t k = 0; k < m.slots.size(); ++k)
            m.slots[k]->BitAction.subscribe(this, "report" + std::to_string(k), [this, k](bool v) {
                reports.push_back({k, v});
            });
        // The lesson's controller lays the ball again when the reading head reports; so does this test.
        for (const auto& relay : m.relays) {
            eng::GameObject* out = relay.outPoint;
            relay.reader->BitAction.subscribe(this, "relay", [out](bool v) {
                rb::MatManager::Mat->GetBallObj(v, out->transform().position());
            });
        }
        frame();
    }

    void lay(bool a, bool b, int inputs) {
        rb::MatManager::Mat->GetBallObj(a, m.inputPoints[0]->transform().position());
        if (inputs > 1) rb::MatManager::Mat->GetBallObj(b, m.inputPoints[1]->transform().position());
        frame();  // each ball enters its input track and waits
    }

    void start(Leave leave, int inputs) {
        auto open = [&](std::size_t i) { m.tracks[i]->OnClickStart(true); };
        // The controller also opens tracks 3 and 2; every other track must not need it.
        if (m.tracks.size() > 3) open(3);
        if (m.tracks.size() > 2) open(2);
        if (inputs == 1 || leave == Leave::Together) {
            open(0);
            if (inputs > 1) open(1);
        } else {
            std::size_t first = leave == Leave::AFirst ? 0 : 1, second = 1 - first;
            m.tracks[first]->ActionEndTrake().subscribe(
                this, "second", [this, second] { m.tracks[second]->OnClickStart(true); });
            open(first);
        }
    }

    void resetRun() {
        for (auto* t : m.tracks) t->ActionEndTrake().unsubscribe(this, "second");
        rb::ControlGame::ResetPass.raise();
        rb::ControlGame::ResetLot.raise();
        rb::ControlGame::ResetLotForBall.raise();
    }

    bool runUntil(std::size_t n, int maxFrames = 60 * 30) {
        for (int i = 0; i < maxFrames && reports.size() < n; ++i) frame();
        return reports.size() >= n;
    }
};

TEST_P(MachineTruth, EveryInputPairGivesTheTruthFunctionInSlotOrder) {
    const auto& [c, leave] = GetParam();
    open(c.netlist());
    ASSERT_TRUE(m.ok()) << m.plan.problems.front();
    const int pairs = c.inputs == 2 ? 4 : 2;
    for (int k = 0; k < pairs; ++k) {
        const bool a = k & 1, b = (k >> 1) & 1;
        SCOPED_TRACE(std::string("A=") + (a ? "1" : "0") + " B=" + (b ? "1" : "0"));
        reports.clear();
        lay(a, b, c.inputs);
        start(leave, c.inputs);
        const std::vector<bool> want = c.truth(a, b);
        ASSERT_TRUE(runUntil(want.size()))
            << "only " << reports.size() << " of " << want.size() << " slots reported";
        frames(120);  // whatever else would still arrive
        ASSERT_EQ(reports.size(), want.size());
        for (std::size_t s = 0; s < want.size(); ++s) {
            EXPECT_EQ(reports[s].slot, s) << "slot " << reports[s].slot << " reported out of order";
            EXPECT_EQ(reports[s].bit, want[reports[s].slot]) << "slot " << reports[s].slot;
        }
        resetRun();
        frame();
        EXPECT_TRUE(engine.findAll<rb::Ball>().empty()) << "balls left after the reset";
    }
    for (const auto& line : log.texts()) EXPECT_EQ(line.find("This is Null."), std::string::npos) << line;
}

// A reset pressed while the balls roll discards the run wherever it is, NOT box turns included: the
// next run reads its own bits only. One leaving order is enough here.
class MachineReset : public MachineTruth {};

TEST_P(MachineReset, AResetMidRunLeavesNothingForTheNextRun) {
    const auto& [c, leave] = GetParam();
    open(c.netlist());
    ASSERT_TRUE(m.ok()) << m.plan.problems.front();
    for (int cut : {5, 20, 33, 60, 90}) {
        SCOPED_TRACE("reset after " + std::to_string(cut) + " frames");
        reports.clear();
        lay(true, true, c.inputs);
        start(leave, c.inputs);
        frames(cut);
        resetRun();
        frame();
        EXPECT_TRUE(engine.findAll<rb::Ball>().empty()) << "balls left after the reset";
        reports.clear();
        lay(false, false, c.inputs);
        start(leave, c.inputs);
        const std::vector<bool> want = c.truth(false, false);
        ASSERT_TRUE(runUntil(want.size()));
        frames(120);
        ASSERT_EQ(reports.size(), want.size());
        for (std::size_t s = 0; s < want.size(); ++s) EXPECT_EQ(reports[s].bit, want[reports[s].slot]);
        resetRun();
        frame();
    }
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<MachineCase, Leave>>& info) {
    static const char* const kLeave[] = {"AFirst", "BFirst", "Together"};
    return std::string(std::get<0>(info.param).name) + "_" + kLeave[int(std::get<1>(info.param))];
}

// A one-input machine has one way to leave.
std::vector<std::tuple<MachineCase, Leave>> cases(bool everyOrder) {
    std::vector<std::tuple<MachineCase, Leave>> out;
    for (const MachineCase& c : kMachines)
        for (Leave l : {Leave::AFirst, Leave::BFirst, Leave::Together})
            if (l == Leave::AFirst || (everyOrder && c.inputs == 2)) out.emplace_back(c, l);
    return out;
}

INSTANTIATE_TEST_SUITE_P(Levels, MachineTruth, ::testing::ValuesIn(cases(true)), caseName);
INSTANTIATE_TEST_SUITE_P(Levels, MachineReset, ::testing::ValuesIn(cases(false)), caseName);

}  // namespace
