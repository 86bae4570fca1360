// [Adder][Machine] The real level 9 scene, driven through its buttons: the machine's own balls add
// every pair of 4-bit numbers, column by column, in turbo at speed 4 (a reset between passes); a few
// pairs also in play, and with pause and single steps; the machine's plan keeps its contact rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "adder_level.h"
#include "eng/ui/widgets.h"
#include "layout/layout.h"
#include "levels/machines.h"

namespace {

using addertest::AdderLevel;

class AdderMachine : public AdderLevel {
protected:
    // The pass's announcements: lots 0..4 in order, the last one carrying A + B; the view shows it.
    void expectSum(int a, int b) {
        ASSERT_EQ(scores.size(), 5u);
        for (int k = 0; k < 5; ++k) EXPECT_EQ(scores[std::size_t(k)].lot, k);
        EXPECT_EQ(addertest::value(scores.back().bits), a + b);
        EXPECT_EQ(shown(), std::to_string(a + b));
        const rb::OutputView& view = output();
        for (int i = 0; i < 5; ++i) {
            const eng::Image* cell = view.btuImages.at(std::size_t(i)).get();
            ASSERT_TRUE(cell);
            EXPECT_TRUE(cell->enabled()) << "cell " << i;
            EXPECT_EQ(cell->color, ((a + b) >> i) & 1 ? view.white : view.black) << "cell " << i;
        }
    }

    void startPass(int a, int b) {
        scores.clear();
        setInputs(a, b);
        ASSERT_TRUE(press(plus().plusBtu));
    }

    void resetPass() {
        ASSERT_TRUE(press(plus().resetBtu));
        frame();
    }

    void expectCleanLog() {
        for (const auto& l : log.lines()) {
            EXPECT_NE(l.level, eng::LogLevel::Error) << l.text;
            EXPECT_EQ(l.text.find("This is Null"), std::string::npos) << l.text;
            EXPECT_EQ(l.text.find("未解除事件"), std::string::npos) << l.text;
        }
    }
};

// Every pair, a quarter of the A values per case so that the four can run side by side.
class AdderEveryPair : public AdderMachine, public ::testing::WithParamInterface<int> {};

TEST_P(AdderEveryPair, AddsEveryPairOfFourBitNumbersInTurboAtSpeedFour) {
    openLevel();
    const int quarter = GetParam();
    for (int a = 4 * quarter; a < 4 * quarter + 4; ++a) {
        for (int b = 0; b < 16; ++b) {
            SCOPED_TRACE("A=" + std::to_string(a) + " B=" + std::to_string(b));
            startPass(a, b);
            while (speed() < 4) ASSERT_TRUE(press(speedPanel().addBtu));
            ASSERT_TRUE(press(play().playBtu));  // play -> turbo
            ASSERT_TRUE(runPass()) << "the pass did not end; " << scores.size() << " bits read";
            expectSum(a, b);
            resetPass();
        }
    }
    expectCleanLog();
}

std::string quarterName(const ::testing::TestParamInfo<int>& info) {
    return "A" + std::to_string(4 * info.param) + "to" + std::to_string(4 * info.param + 3);
}
INSTANTIATE_TEST_SUITE_P(Adder, AdderEveryPair, ::testing::Range(0, 4), quarterName);

// In play the stages open one after another; pausing halts the machine at a stage boundary, each pause
// press then lets one more stage run, and play carries on.
TEST_F(AdderMachine, AddsInPlayAndWithPauseAndSingleSteps) {
    openLevel();
    struct Pair {
        int a, b;
    };
    for (Pair p : {Pair{9, 3}, Pair{15, 15}, Pair{0, 0}}) {
        SCOPED_TRACE("play A=" + std::to_string(p.a) + " B=" + std::to_string(p.b));
        startPass(p.a, p.b);
        ASSERT_TRUE(runPass());
        expectSum(p.a, p.b);
        resetPass();
    }

    SCOPED_TRACE("pause and steps, A=15 B=1");
    startPass(15, 1);
    frames(20);
    ASSERT_TRUE(press(play().pauseBtu));
    // The machine comes to a halt: no stage reports for a long while.
    frames(60 * 5);
    const std::size_t halted = log.lines().size();
    frames(60 * 3);
    int reports = 0;
    for (std::size_t i = halted; i < log.lines().size(); ++i)
        if (log.lines()[i].text.find(" this, Report ") != std::string::npos) ++reports;
    EXPECT_EQ(reports, 0) << "the machine went on while paused";
    EXPECT_TRUE(scores.size() < 5);
    // Single steps take it to the end of the pass (the panel goes when the last column is done).
    int steps = 0;
    while (whyNot(play().pauseBtu).empty()) {
        ASSERT_LT(++steps, 60) << "single steps did not finish the pass";
        ASSERT_TRUE(press(play().pauseBtu));
        frames(60 * 2);
    }
    EXPECT_GE(steps, 3 * 4) << "a pass has three stages to step through in each column";
    ASSERT_TRUE(runPass());
    expectSum(15, 1);
    resetPass();

    SCOPED_TRACE("pause, then play again, A=6 B=7");
    startPass(6, 7);
    frames(40);
    ASSERT_TRUE(press(play().pauseBtu));
    frames(60 * 2);
    ASSERT_TRUE(press(play().pauseBtu));
    frames(30);
    ASSERT_TRUE(press(play().playBtu));  // pause -> play
    ASSERT_TRUE(runPass());
    expectSum(6, 7);
    expectCleanLog();
}

// Every track of a stage gets exactly one ball per column, whatever the run state did meanwhile: the
// player may switch between play, turbo and pause at any moment (a stage closed in turbo while its balls
// run, then opened again) and the pass still ends with the sum.
TEST_F(AdderMachine, AddsWhateverTheRunStateDoesInTheMiddleOfAColumn) {
    openLevel();
    unsigned seed = 12345;
    auto next = [&](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int pass = 0; pass < 16; ++pass) {
        const int a = int(next(16)), b = int(next(16));
        SCOPED_TRACE("pass " + std::to_string(pass) + ": A=" + std::to_string(a) + " B=" + std::to_string(b));
        startPass(a, b);
        for (int i = 0; i < 60 * 200 && (scores.empty() || scores.back().lot != 4); ++i) {
            if (next(30) == 0 && whyNot(play().playBtu).empty()) {
                press(next(3) == 0 ? play().pauseBtu : play().playBtu);
            } else {
                frame();
            }
        }
        // Whatever state the panel was left in, play takes the pass to its end.
        if (play().state != rb::State::play && whyNot(play().playBtu).empty()) press(play().playBtu);
        ASSERT_TRUE(runPass());
        expectSum(a, b);
        resetPass();
    }
    expectCleanLog();
}

TEST(AdderPlan, TheFullAdderKeepsItsContactRulesAndStagesEveryTrackOnce) {
    rb::layout::Plan p = rb::layout::plan(rb::scenes::machines::fullAdder());
    std::string all;
    for (const auto& s : p.problems) all += s + "\n";
    EXPECT_TRUE(p.problems.empty()) << all;
    // Every track but the two result tracks stands in exactly one stage; stage 0 holds the input tracks.
    std::vector<int> seen;
    for (const auto& stage : p.stages) {
        EXPECT_FALSE(stage.empty());
        seen.insert(seen.end(), stage.begin(), stage.end());
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_TRUE(std::adjacent_find(seen.begin(), seen.end()) == seen.end()) << "a track in two stages";
    int results = 0, nots = 0;
    for (const auto& r : p.routes) results += r.exits.empty() ? 0 : 1;
    for (const auto& n : rb::scenes::machines::fullAdder().nodes) nots += n.kind == rb::layout::NodeKind::Not;
    EXPECT_EQ(results, 2);
    EXPECT_EQ(seen.size(), p.routes.size() - 2 + std::size_t(nots));
    ASSERT_FALSE(p.stages.empty());
    for (int t : {0, 1, 2})
        EXPECT_NE(std::find(p.stages[0].begin(), p.stages[0].end(), t), p.stages[0].end());
    EXPECT_GE(p.finalCarry.size(), 2u);
}

}  // namespace

namespace {

using rb::layout::Netlist;

// A column machine the layout cannot build is reported, not built wrong.
struct Broken {
    const char* name;
    void (*spoil)(Netlist&);
    const char* says;  // part of the problem's text
};
void PrintTo(const Broken& b, std::ostream* os) {
    *os << b.name;
}

const Broken kBroken[] = {
    {"NotOutOfItsGatesRow", [](Netlist& n) { n.nodes[6].row = 2; }, "stands in the row of the gate"},
    {"NotFedByAnInput", [](Netlist& n) { n.nodes[6].in = {0}; }, "takes the ball of a gate"},
    {"CarryBetweenItsParts", [](Netlist& n) { n.nodes[2].row = -10; }, "a bus runs one way"},
    {"NoCarryOut", [](Netlist& n) { n.nodes.pop_back(); }, "parks one sum and one carry"},
    {"ASlotOutput", [](Netlist& n) { n.output("Out", {12}, 0); }, "parks its outputs"},
};

class AdderBrokenPlan : public ::testing::TestWithParam<Broken> {};

TEST_P(AdderBrokenPlan, IsReported) {
    Netlist net = rb::scenes::machines::fullAdder();
    GetParam().spoil(net);
    rb::layout::Plan p = rb::layout::plan(net);
    std::string all;
    for (const auto& s : p.problems) all += s + "\n";
    EXPECT_NE(all.find(GetParam().says), std::string::npos) << all;
}

std::string brokenName(const ::testing::TestParamInfo<Broken>& info) {
    return info.param.name;
}
INSTANTIATE_TEST_SUITE_P(Adder, AdderBrokenPlan, ::testing::ValuesIn(kBroken), brokenName);

}  // namespace
