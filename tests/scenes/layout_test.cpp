// [Scenes][Layout] The netlist-to-layout helper: the plans of the level machines keep the machine's
// contact rules, the tracks come in controller order, outputs are timed into slot order, and a layout
// that breaks a rule is reported, not built silently.
#include "layout/layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "eng/game_object.h"
#include "eng/log.h"
#include "levels/machines.h"
#include "prefabs/prefabs.h"
#include "sim/TrakeMove.h"
#include "test_support.h"

namespace {

using rb::Logic;
using rb::layout::Netlist;
using rb::layout::NodeKind;
using rb::layout::Plan;
namespace machines = rb::scenes::machines;

struct Named {
    const char* name;
    Netlist (*make)();
};
// Each entry holds the function that makes the netlist, not a netlist, so every use starts from a
// fresh one that a test may alter without touching the others.
const Named kLevels[] = {{"Lesson", machines::lesson},      {"AND", machines::andGate},
                         {"OR", machines::orGate},          {"NOT", machines::notGate},
                         {"NAND", machines::nandGate},      {"XOR", machines::xorGate},
                         {"HalfAdder", machines::halfAdder}};

// Shortest distance from p to a polyline, segment by segment. t is where p projects onto the
// segment, clamped so that a point beyond an end measures to that end. For p (1,0,2) and a segment
// from (0,0,0) to (4,0,0), t is 4/16 = 0.25, the nearest point is (1,0,0) and the distance is 2.
// Neighbouring points must differ, because the squared segment length is the divisor; a path of
// fewer than two points gives 1e9.
float distanceToPath(eng::Vec3 p, const std::vector<eng::Vec3>& path) {
    float best = 1e9f;
    for (std::size_t i = 1; i < path.size(); ++i) {
        eng::Vec3 a = path[i - 1], ab = path[i] - a;
        float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
        best = std::min(best, glm::length(p - (a + ab * t)));
    }
    return best;
}

TEST(Layout, TheLevelMachinesKeepTheContactRulesAndTheControllerOrder) {
    for (const Named& level : kLevels) {
        SCOPED_TRACE(level.name);
        Netlist net = level.make();
        Plan p = rb::layout::plan(net);
        // The streamed front() is evaluated only when the expectation fails, so an empty problem
        // list is never read.
        EXPECT_TRUE(p.problems.empty()) << p.problems.front();
        ASSERT_FALSE(p.routes.empty());
        // 0 carries A, 1 carries B: the tracks the controller opens.
        for (std::size_t k = 0; k < p.inputs.size(); ++k) {
            EXPECT_EQ(p.routes[k].source, p.inputs[k]);
            EXPECT_FALSE(p.routes[k].copy);
        }
        for (const auto& r : p.routes) {
            EXPECT_LE(r.points.size(), 4u) << r.name << ": at most two turn points";
            if (r.copy) {
                // mainRoute is an index into the same routes list, so the copy's first point can
                // be measured against the whole path it branches from, corners included.
                EXPECT_LT(distanceToPath(r.points.front(), p.routes[std::size_t(r.mainRoute)].points), 1e-3f)
                    << r.name << ": a copy's entry lies on its main track";
            }
        }
        // Every output reports after the one before it, with room to spare.
        for (std::size_t k = 1; k < p.outputs.size(); ++k)
            EXPECT_GE(p.nodes[std::size_t(p.outputs[k])].ready,
                      p.nodes[std::size_t(p.outputs[k - 1])].ready + rb::layout::kOrderMargin - 1e-3);
    }
}

TEST(Layout, AnOutputThatWouldArriveFirstIsSlowedIntoSlotOrder) {
    // The carry (a straight copy from the first AND) would beat the sum, which has three more parts to pass.
    Netlist net = machines::halfAdder();
    auto& nodes = net.nodes;
    // Slot order follows the order of the output nodes in the list. The swap relies on halfAdder
    // adding its two outputs last.
    std::swap(nodes[nodes.size() - 1], nodes[nodes.size() - 2]);  // carry first, sum second
    Plan p = rb::layout::plan(net);
    ASSERT_TRUE(p.problems.empty()) << p.problems.front();
    const auto& first = p.nodes[std::size_t(p.outputs[0])];
    const auto& second = p.nodes[std::size_t(p.outputs[1])];
    EXPECT_GE(second.ready, first.ready + rb::layout::kOrderMargin - 1e-3);
    // The slowing shows in the turbo of the route that ends at the second output, so that route is
    // looked up by its target.
    auto last =
        std::find_if(p.routes.begin(), p.routes.end(), [&](auto& r) { return r.target == p.outputs[1]; });
    ASSERT_NE(last, p.routes.end());
    EXPECT_LT(last->turbo, 1.0f);
    EXPECT_GT(last->turbo, 0.1f);
}

struct Broken {
    const char* name;
    Netlist (*make)();
    const char* says;  // part of the problem's text
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in Broken's namespace;
// without it a failing parameter is printed as raw bytes.
void PrintTo(const Broken& b, std::ostream* os) {
    *os << b.name;
}

// The gates at 0 and 2 are the crowded pair; their outputs stand 12 apart.
Netlist gatesTooClose() {
    Netlist net;
    auto a = net.input("A", -3, {});
    auto b = net.input("B", 3, {});
    auto g1 = net.wired(Logic::AND, "G1", a, b, 0);
    auto g2 = net.wired(Logic::OR, "G2", a, b, 2);  // its lanes overlap G1's
    net.output("Out1", g1, 0);
    net.output("Out2", g2, 12);
    return net;
}

Netlist copyOverAnEntry() {
    Netlist net = machines::xorGate();
    // Index 1 is B only while xorGate adds its inputs first, A and then B.
    net.nodes[1].z = 1.6f;  // B laid where A's copy crosses over
    return net;
}

Netlist firstTrackNeverArrives() {
    Netlist net;
    auto a = net.input("A", -3.5f, {});
    auto b = net.input("B", 3.5f, {});
    auto notA = net.notTrack("NOT", a, -1.5f);  // takes A's ball over before its track ends
    auto g = net.wired(Logic::AND, "AND", notA, b, 0);
    net.output("Out", g, 0);
    return net;
}

// The handle of the NOT track is dropped and Out is fed straight from A, so nothing takes the ball
// that the NOT makes.
Netlist danglingPart() {
    Netlist net;
    auto a = net.input("A", 0, {});
    net.notTrack("NOT", a, 0);
    net.output("Out", a, 6);
    return net;
}

// C feeds nothing, but it still counts as an input and takes the net past the limit of two.
Netlist threeInputs() {
    Netlist net;
    auto a = net.input("A", -3.5f, {});
    auto b = net.input("B", 3.5f, {});
    net.input("C", 8, {});
    net.output("Out", net.wired(Logic::AND, "AND", a, b, 0), 0);
    return net;
}

const Broken kBroken[] = {
    {"GatesTooClose", gatesTooClose, "too near lane"},
    {"CopyOverAnEntry", copyOverAnEntry, "passes the entry of TrakeB"},
    {"FirstTrackNeverArrives", firstTrackNeverArrives, "B leaves when this track arrives"},
    {"DanglingPart", danglingPart, "NOT: its ball goes nowhere"},
    {"ThreeInputs", threeInputs, "one or two inputs"},
};

class BrokenLayout : public ::testing::TestWithParam<Broken> {};

// The problems are joined before the search, so the expected text may stand at any position and
// other problems may be reported beside it.
TEST_P(BrokenLayout, IsReported) {
    Plan p = rb::layout::plan(GetParam().make());
    std::string all;
    for (const auto& s : p.problems) all += s + "\n";
    EXPECT_NE(all.find(GetParam().says), std::string::npos) << all;
}

// The result becomes part of the test's name, so the names in kBroken must be unique and hold only
// letters, digits or underscores.
std::string brokenName(const ::testing::TestParamInfo<Broken>& info) {
    return info.param.name;
}
INSTANTIATE_TEST_SUITE_P(Layout, BrokenLayout, ::testing::ValuesIn(kBroken), brokenName);

class LayoutBuild : public rbtest::EngineTest {
protected:
    eng::LogCapture log;
};

TEST_F(LayoutBuild, PlacesTheTracksInControllerOrderAndOnlyTheInputTracksWaitForTheController) {
    rb::layout::Machine m;
    eng::GameObject* root = nullptr;
    scene([&](eng::Scene& s) {
        rb::prefabs::makeSimRegistry(s);
        root = &s.createObject("Machine");
        m = rb::layout::build(*root, machines::halfAdder());
    });
    ASSERT_TRUE(m.ok());
    auto inHierarchy = root->getComponentsInChildren<rb::TrakeMove>(true);
    // The sizes must match before the comparison below, since std::equal with three iterators
    // reads as many elements of m.tracks as the hierarchy holds.
    ASSERT_EQ(inHierarchy.size(), m.tracks.size());
    EXPECT_TRUE(std::equal(inHierarchy.begin(), inHierarchy.end(), m.tracks.begin()));
    ASSERT_EQ(m.inputPoints.size(), 2u);
    EXPECT_EQ(m.inputPoints[0], m.tracks[0]->inPoint.get());
    EXPECT_EQ(m.inputPoints[1], m.tracks[1]->inPoint.get());
    // Tracks 0 and 1 carry the inputs and start with moveNow false; from track 2 on it is true.
    for (std::size_t i = 0; i < m.tracks.size(); ++i) EXPECT_EQ(m.tracks[i]->moveNow, i >= 2) << i;
    EXPECT_EQ(m.slots.size(), 2u);
    EXPECT_EQ(m.gates.size(), 3u);
    EXPECT_EQ(m.nots.size(), 1u);
    for (const auto& l : log.lines()) EXPECT_NE(l.level, eng::LogLevel::Error) << l.text;
}

TEST_F(LayoutBuild, ABrokenPlanIsLoggedAndStillBuilt) {
    rb::layout::Machine m;
    scene([&](eng::Scene& s) {
        rb::prefabs::makeSimRegistry(s);
        m = rb::layout::build(s.createObject("Machine"), gatesTooClose());
    });
    // An expectation, not an assertion, so the log and the gate count are still checked if it
    // fails.
    EXPECT_FALSE(m.ok());
    EXPECT_TRUE(log.containsSubstring("Machine layout: "));
    EXPECT_EQ(m.gates.size(), 2u);
}

}  // namespace
