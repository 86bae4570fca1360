// [LinePower][LineORPoint][LogicOutBall][Logic_AND_OR] wired gates driven by rolling balls.
#include <memory>
#include <tuple>

#include "eng/physics/collider.h"
#include "eng/render.h"
#include "sim/Common.h"
#include "sim/GetScoreBit.h"
#include "sim/LinePower.h"
#include "sim/LogicOutBall.h"
#include "sim/Logic_AND_OR.h"
#include "sim/TrakeMove.h"
#include "sim_fixture.h"

namespace {

using eng::Vec3;
using rb::Logic;
using simtest::pos;

// Input tracks along the two lanes, the gate, an output track from the lamp's ball point into a slot.
class WiredMachine : public simtest::SimTest {
protected:
    // Filled by openGate(); until then its pointers and those below have nothing to point at, so
    // each test opens the gate before anything else.
    rb::prefabs::WiredGate g;
    rb::TrakeMove *trackA = nullptr, *trackB = nullptr, *outTrack = nullptr;
    rb::GetScoreBit* slot = nullptr;
    rb::Ball *ballA = nullptr, *ballB = nullptr;
    // Can exist only once the slot does, because it listens to the slot's BitAction; each call it
    // holds is one reported bit.
    std::unique_ptr<rbtest::Recorder<bool>> reports;

    // Builds the whole path in one scene. The gate's ballOut, (0, 0, 6), is also where the Out
    // track begins, so a fired ball lands on that track's entry; moveNow lets it roll on without
    // OnClickStart, and it ends at z = 12 where the slot sits.
    void openGate(Logic kind) {
        open([&](eng::GameObject& m) {
            g = rb::prefabs::makeWiredGate(m, {.kind = kind, .ballOut = {0, 0, 6}});
            trackA = &rb::prefabs::makeTrack(m, rb::prefabs::feedTrack(g.laneA, "TrackA"));
            trackB = &rb::prefabs::makeTrack(m, rb::prefabs::feedTrack(g.laneB, "TrackB"));
            outTrack = &rb::prefabs::makeTrack(
                m, {.name = "Out", .in = {0, 0, 6}, .out = {0, 0, 12}, .moveNow = true});
            slot = &rb::prefabs::makeResultSlot(m, {.at = {0, 0, 12}});
        });
        reports = std::make_unique<rbtest::Recorder<bool>>(slot->BitAction);
    }
    void TearDown() override {
        // The recorder goes before the base class tears down, since it was made on an event owned
        // by the slot in that scene.
        reports.reset();
        SimTest::TearDown();
    }
    // Needs openGate() first for the lane starts. The two balls are kept so that tests can look at
    // what each one touched; a second call replaces both pointers.
    void layInputs(bool a, bool b) {
        ballA = &lay(a, g.laneA.from);
        ballB = &lay(b, g.laneB.from);
        frame();  // each ball enters its own track and waits
    }
    // Starts the first input; the second leaves when the first one's track has arrived.
    void startInOrder(bool aFirst) {
        rb::TrakeMove* first = aFirst ? trackA : trackB;
        rb::TrakeMove* second = aFirst ? trackB : trackA;
        // Subscribed before the first track is started, so its arrival can't be missed. The lambda
        // holds the second track by value because it runs frames later, when this function's
        // locals are gone.
        first->ActionEndTrake().subscribe(this, "next", [second] { second->OnClickStart(true); });
        first->OnClickStart(true);
    }
    // Callers assert on this before reading calls[0], which doesn't exist while nothing has been
    // reported.
    bool reported() {
        return runUntil([&] { return reports->count() > 0; });
    }
    // Looks the wire up below the gate's root and dereferences it unchecked, so the name must be
    // that of a child with a LinePower: the tests use Power, Middle and Lamp.
    rb::LinePower& wire(const char* name) { return *g.root->find(name)->getComponent<rb::LinePower>(); }
    // What the player sees, as opposed to currentValue: a wire can hold one value and still show
    // the idle material, so the tests check both.
    const eng::MaterialPtr& look(const char* name) {
        return wire(name).gameObject().getComponent<eng::MeshRenderer>()->material;
    }
};

using Case = std::tuple<Logic, bool, bool, bool>;  // kind, A, B, A leaves first

class EveryPair : public WiredMachine, public ::testing::WithParamInterface<Case> {};

// Follows one bit through the machine: the same expected value must be found in the slot's report,
// on the lamp's wire and in the lamp itself.
TEST_P(EveryPair, TheOutputBallCarriesTheGateOfTheTwoInputs) {
    auto [kind, a, b, aFirst] = GetParam();
    openGate(kind);
    layInputs(a, b);
    startInOrder(aFirst);
    ASSERT_TRUE(reported());
    // Taken from the game's own rule function, so this compares the rolling machine with that
    // function; for AND with A = 1 and B = 0 both should give false.
    const bool expected = rb::Common::LogicSetToDo(a, b, kind);
    EXPECT_EQ(std::get<0>(reports->calls[0]), expected);
    EXPECT_EQ(g.lampWire->currentValue, expected);
    EXPECT_EQ(g.lamp->value, expected);
    // Each ball touched exactly its own two wires and took its input number from them.
    EXPECT_EQ(ballA->lines.size(), 2u);
    EXPECT_EQ(ballB->lines.size(), 2u);
    // The numbers depend on the lane and not on the leaving order: A's ball has 0 and B's has 1 in
    // the BFirst cases too.
    EXPECT_EQ(ballA->abPoint, 0);
    EXPECT_EQ(ballB->abPoint, 1);
    EXPECT_TRUE(g.gate->a && g.gate->b);
    // Further frames after the first report, so that a second output ball or a repeated report
    // would have time to show up in the counts.
    frames(20);
    EXPECT_EQ(reports->count(), 1u);
    EXPECT_EQ(balls().size(), 3u);  // two inputs resting in the gate, one output in the slot
}

// Gives each parameter set its own readable test name: AND with A = 1, B = 0 and A leaving first
// becomes AND_10_AFirst.
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    auto [kind, a, b, aFirst] = info.param;
    return std::string(kind == Logic::AND ? "AND_" : "OR_") + (a ? "1" : "0") + (b ? "1" : "0") +
           (aFirst ? "_AFirst" : "_BFirst");
}

// Two kinds, two values for each input and two leaving orders make 2 x 2 x 2 x 2 = 16 cases.
INSTANTIATE_TEST_SUITE_P(AndOr, EveryPair,
                         ::testing::Combine(::testing::Values(Logic::AND, Logic::OR), ::testing::Bool(),
                                            ::testing::Bool(), ::testing::Bool()),
                         caseName);

TEST_F(WiredMachine, AndWithBWhiteFirstShowsBothItsWiresBlackUntilASecondPassPowersTheLamp) {
    openGate(Logic::AND);
    layInputs(true, true);
    // Started by hand instead of through startInOrder(), so A stays on its track while the state
    // with only B in the gate is examined.
    trackB->OnClickStart(true);
    ASSERT_TRUE(runUntil([&] { return g.gate->b; }));
    EXPECT_EQ(look("Middle"), pal().lineBlack);
    EXPECT_EQ(look("Lamp"), pal().lineBlack);
    EXPECT_EQ(g.lamp->meshRend->material, pal().lampBlack);

    // A's arrival completes the pair. The gate's AND of 1 and 1 is then true, and Middle and Lamp,
    // black a moment ago, must now show white along with Power.
    trackA->OnClickStart(true);
    ASSERT_TRUE(reported());
    EXPECT_TRUE(std::get<0>(reports->calls[0]));
    EXPECT_EQ(look("Power"), pal().lineWhite);
    EXPECT_EQ(look("Middle"), pal().lineWhite);
    EXPECT_EQ(look("Lamp"), pal().lineWhite);
    EXPECT_EQ(g.lamp->meshRend->material, pal().lampWhite);
    EXPECT_TRUE(g.lamp->pointLight->enabled());
}

TEST_F(WiredMachine, ABlackBallBetweenALitAndAnUnlitWireLeavesTheLitOneAndShowsTheOtherBlack) {
    openGate(Logic::AND);
    layInputs(true, false);
    // A has to pass first: its white ball lights Middle, which gives B's black ball one lit and
    // one unlit wire to roll between.
    startInOrder(true);
    ASSERT_TRUE(reported());
    EXPECT_FALSE(std::get<0>(reports->calls[0]));
    EXPECT_TRUE(wire("Middle").currentValue);
    EXPECT_EQ(look("Middle"), pal().lineWhite);
    EXPECT_FALSE(wire("Lamp").currentValue);
    EXPECT_EQ(look("Lamp"), pal().lineBlack);
    EXPECT_FALSE(g.lamp->pointLight->enabled());
}

TEST_F(WiredMachine, AColumnResetAfterFiringMakesTheGateIdleAndReadyForTheNextBalls) {
    openGate(Logic::OR);
    layInputs(false, true);
    startInOrder(true);
    ASSERT_TRUE(reported());
    // After a run the wires' colliders are out of the world; the loop after the reset checks that
    // they are back, without which the next balls would touch nothing.
    for (auto* w : g.wires)
        for (auto& c : w->colliders) EXPECT_FALSE(c->inWorld()) << w->displayString();

    resetRun();
    frame();
    EXPECT_TRUE(balls().empty());
    EXPECT_FALSE(g.gate->a || g.gate->b);
    EXPECT_TRUE(g.gate->actionA.empty() && g.gate->actionB.empty());
    for (auto* w : g.wires) {
        // Idle means the configured start value, not false: a wire with setValue true must return
        // to true.
        EXPECT_EQ(w->currentValue, w->setValue) << w->displayString();
        EXPECT_EQ(w->gameObject().getComponent<eng::MeshRenderer>()->material, pal().wireIdle);
        for (auto& c : w->colliders) EXPECT_TRUE(c->inWorld()) << w->displayString();
    }
    EXPECT_EQ(g.lamp->meshRend->material, pal().lampIdle);
    EXPECT_FALSE(g.lamp->pointLight->enabled());

    // A second column with other balls computes afresh.
    reports->calls.clear();
    // The first run's OR of 0 and 1 is true and this one's of 0 and 0 is false, so an input kept
    // from before would change the result.
    layInputs(false, false);
    startInOrder(false);
    ASSERT_TRUE(reported());
    EXPECT_FALSE(std::get<0>(reports->calls[0]));
}

// Calls InBallReady directly with balls laid far to the side, at x = 20 and 22, so no rolling ball
// adds a report of its own. Both reports go to input 0, which leaves b unset.
TEST_F(WiredMachine, AGateReportedTwiceOnOneInputDoesNotFire) {
    openGate(Logic::OR);
    auto& first = lay(true, {20, 0, 0});
    auto& second = lay(true, {22, 0, 0});
    int switched = 0;
    for (rb::Ball* b : {&first, &second}) {
        // Each handler is tagged with its own ball, so the second is kept beside the first instead
        // of sharing its key. The count goes to 1 on the first report, then up by 2 on the second.
        eng::Event<>::Handler h{eng::HandlerKey::tagged(b, "switch"), [&] { ++switched; }, b->lifeBlock()};
        g.gate->InBallReady(h, 0);
    }
    EXPECT_EQ(switched, 3);  // the first handler again, then the new one
    EXPECT_TRUE(g.gate->a);
    EXPECT_FALSE(g.gate->b);
    frames(2);
    // Still just the two balls laid here: no output ball was made.
    EXPECT_EQ(balls().size(), 2u);
    EXPECT_FALSE(g.lamp->value);
    EXPECT_EQ(g.lamp->meshRend->material, pal().lampBlack);  // shown after each report
}

// Two wires across a straight path inside a bare gate (its lamp touches nothing), numbered and powered
// per case; one ball rolls through them. The gate never fires: only the ball's own switch runs.
struct TouchCase {
    const char* name;
    // Copied to each wire's abSet; the ball meets the first wire before the second.
    int firstAb, secondAb;
    bool firstOn, secondOn, ball;
    int abPoint;
    bool firstAfter, secondAfter;
    bool firstLit, secondLit;  // shown in a line material (rather than idle)
    // Looked at only when the matching Lit flag is true; for an idle wire the value is ignored.
    bool firstWhite, secondWhite;
};

// GoogleTest finds this by argument type and prints the case's name in place of the struct's raw
// bytes.
void PrintTo(const TouchCase& c, std::ostream* os) {
    *os << c.name;
}

class TwoWires : public simtest::SimTest, public ::testing::WithParamInterface<TouchCase> {};

TEST_P(TwoWires, TheBallTakesItsInputNumberAndSwitchesAsItsColourSays) {
    const TouchCase& c = GetParam();
    rb::LinePower *w1 = nullptr, *w2 = nullptr;
    rb::Logic_AND_OR* gate = nullptr;
    open([&](eng::GameObject& m) {
        auto& root = m.createChild("Gate");
        gate = &root.addComponent<rb::Logic_AND_OR>();
        // Puts a sphere of radius 0.4 around the given z on the ball's straight path, so z = 2 and
        // z = 4 are touched one after the other.
        auto wire = [&](const char* name, float z, int ab, bool on) {
            auto& go = root.createChild(name);
            go.setTag("Line");
            go.addComponent<eng::MeshRenderer>().material = pal().wireIdle;
            go.addComponent<eng::SphereCollider>(Vec3(0, 0, z), 0.4f);
            auto& w = go.addComponent<rb::LinePower>();
            w.abSet = ab;
            w.setValue = on;
            return &w;
        };
        w1 = wire("First", 2, c.firstAb, c.firstOn);
        w2 = wire("Second", 4, c.secondAb, c.secondOn);
        auto& lamp = root.createChild("Lamp");
        lamp.addComponent<rb::LinePower>().abSet = 2;
        lamp.addComponent<rb::LogicOutBall>().ballOutPoint = &root.createChild("Far");
        root.find("Far")->transform().setPosition({50, 0, 0});
    });
    auto& ball = lay(c.ball, {0, 0, 0});
    ball.BallMoveStart({{0, 0, 0}, {0, 0, 8}}, 1, false);
    frames(12);
    EXPECT_EQ(ball.lines.size(), 2u);
    EXPECT_EQ(ball.abPoint, c.abPoint);
    // The one ball reports to exactly one input, the one its abPoint names, so the other stays
    // unset and the gate has no pair to fire on.
    EXPECT_EQ(gate->a, c.abPoint == 0);
    EXPECT_EQ(gate->b, c.abPoint != 0);
    EXPECT_FALSE(ball.gameObject().getComponent<eng::Collider>()->inWorld());
    EXPECT_EQ(w1->currentValue, c.firstAfter);
    EXPECT_EQ(w2->currentValue, c.secondAfter);
    // Picks the expected material: idle if not lit, otherwise white or black.
    auto shown = [&](rb::LinePower* w, bool lit, bool white) {
        return w->meshRend->material == (lit ? (white ? pal().lineWhite : pal().lineBlack) : pal().wireIdle);
    };
    EXPECT_TRUE(shown(w1, c.firstLit, c.firstWhite));
    EXPECT_TRUE(shown(w2, c.secondLit, c.secondWhite));
}

// In Numbered5Then1IsB the 5 is passed over and the 1 makes abPoint 1. Both wires there start off,
// so even a white ball leaves them off and shown black: it needs one powered wire to light the
// pair.
INSTANTIATE_TEST_SUITE_P(
    Cases, TwoWires,
    ::testing::Values(
        // input numbers: the last wire numbered 0 or 1 counts, larger numbers leave the default A
        TouchCase{"Numbered5Then1IsB", 5, 1, false, false, true, 1, false, false, true, true, false, false},
        TouchCase{"Numbered1Then0IsA", 1, 0, false, false, true, 0, false, false, true, true, false, false},
        TouchCase{"OnlyLargeNumbersStayA", 2, 3, false, false, true, 0, false, false, true, true, false,
                  false},
        // switching
        TouchCase{"WhiteBetweenOnAndOffLightsBoth", 2, 1, true, false, true, 1, true, true, true, true, true,
                  true},
        TouchCase{"WhiteBetweenOffAndOnLightsBoth", 2, 1, false, true, true, 1, true, true, true, true, true,
                  true},
        TouchCase{"BlackBetweenOnAndOffShowsOnlyTheOffBlack", 2, 1, true, false, false, 1, true, false, false,
                  true, false, false},
        TouchCase{"BlackBetweenTwoOffShowsBothBlack", 2, 1, false, false, false, 1, false, false, true, true,
                  false, false}),
    [](const ::testing::TestParamInfo<TouchCase>& c) { return std::string(c.param.name); });

}  // namespace
