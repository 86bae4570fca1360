// [Adder][StepIndex] The step sequencer on a fixture of five stages of one track each: its state table
// (play opens stage by stage, pause halts at the next boundary and steps one stage per press, turbo
// opens everything and again after a column reset, play from turbo closes above the running stage), and
// the stages' arrival counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adder/ControlFull.h"
#include "adder/StepIndex.h"
#include "adder_fixture.h"
#include "eng/game_object.h"
#include "prefabs/prefabs.h"
#include "sim/TrakeMove.h"

namespace {

using rb::State;

class Sequencer : public rbtest::EngineTest {
protected:
    eng::LogCapture log;
    rb::StepIndex* seq = nullptr;
    std::vector<rb::StepIndexBit*> stages;
    std::vector<rb::TrakeMove*> tracks;

    void SetUp() override { rbtest::clearLevelEvents(); }
    void TearDown() override { rbtest::clearLevelEvents(); }

    // `perStage` tracks in each stage.
    void open(int count = 5, int perStage = 1) {
        scene([&](eng::Scene& s) {
            rb::prefabs::makeSimRegistry(s);
            auto& machine = s.createObject("Machine");
            auto& root = s.createObject("StepIndex");
            seq = &root.addComponent<rb::StepIndex>();
            for (int i = 0; i < count; ++i) {
                auto& stage = root.createChild("Stage" + std::to_string(i)).addComponent<rb::StepIndexBit>();
                stage.number = i;
                for (int k = 0; k < perStage; ++k) {
                    rb::prefabs::TrackSpec t;
                    t.name = "T" + std::to_string(i) + "_" + std::to_string(k);
                    t.in = {float(6 * i), 0, float(6 * k)};
                    t.out = {float(6 * i), 0, float(6 * k + 3)};
                    tracks.push_back(&rb::prefabs::makeTrack(machine, t));
                    stage.trakes.emplace_back(tracks.back());
                }
                stages.push_back(&stage);
            }
            seq->editorSetup();
        });
        frame();
    }

    // Which of stages 1.. are open: "1100" for stages 1 and 2.
    std::string opened() const {
        std::string s;
        for (std::size_t i = 1; i < stages.size(); ++i) s += stages[i]->trakes[0]->parentOk ? '1' : '0';
        return s;
    }

    void run(const std::string& cmd) {
        const char c = cmd[0];
        const int n = cmd.size() > 1 ? std::stoi(cmd.substr(1)) : 0;
        switch (c) {
            case 'R':
                stages[std::size_t(n)]->ActionEndTrake.raise(n);
                break;  // stage n reports
            case 'P':
                rb::ControlFull::StepPause.raise();
                break;
            case 'Y':
                rb::ControlFull::StepPlaying.raise();
                break;
            case 'T':
                rb::ControlFull::StepActionAll.raise();
                break;
            case 'L':
                rb::ControlFull::LotActionOnce.raise(n);
                break;
            case 'C':
                rb::ControlGame::ResetLot.raise();
                break;  // a column reset
            default:
                FAIL() << "unknown command " << cmd;
        }
    }
};

struct Expect {
    const char* cmd;
    const char* open;  // stages 1..4 after the command
    int number;
    State state;
};
struct Scenario {
    const char* name;
    std::vector<Expect> steps;
};
void PrintTo(const Scenario& s, std::ostream* os) {
    *os << s.name;
}

const Scenario kScenarios[] = {
    {"PlayOpensEachNextStageAndTheLastOpensNothing",
     {{"R0", "1000", 0, State::play},
      {"R1", "1100", 1, State::play},
      {"R2", "1110", 2, State::play},
      {"R3", "1111", 3, State::play},
      {"R4", "1111", 4, State::play},
      {"R4", "1111", 4, State::play}}},
    {"ALateReportChangesNothing",
     {{"R0", "1000", 0, State::play}, {"R2", "1010", 2, State::play}, {"R1", "1010", 2, State::play}}},
    {"PauseHaltsAtTheNextBoundaryAndEachPressStepsOneStage",
     {{"R0", "1000", 0, State::play},
      {"R1", "1100", 1, State::play},
      {"P", "1100", 1, State::pause},
      {"R2", "1100", 2, State::pause},
      {"P", "1110", 2, State::pause},
      {"R3", "1110", 3, State::pause},
      {"P", "1111", 3, State::pause},
      {"Y", "1111", 3, State::play}}},
    {"PauseFromTurboClosesAboveTheRunningStage",
     {{"T", "1111", 0, State::turbo}, {"P", "1000", 0, State::pause}, {"R1", "1000", 1, State::pause}}},
    {"PlayFromPauseOpensTheNextStageAndCarriesOn",
     {{"R0", "1000", 0, State::play},
      {"P", "1000", 0, State::pause},
      {"R1", "1000", 1, State::pause},
      {"Y", "1100", 1, State::play},
      {"R2", "1110", 2, State::play}}},
    {"TurboOpensEveryStageAndAgainAfterAColumnReset",
     {{"T", "1111", 0, State::turbo},
      {"R0", "1111", 0, State::turbo},
      {"R3", "1111", 3, State::turbo},
      {"C", "0000", 0, State::turbo},
      {"L1", "1111", 0, State::turbo}}},
    {"PlayFromTurboClosesAboveTheRunningStage",
     {{"T", "1111", 0, State::turbo},
      {"R1", "1111", 1, State::turbo},
      {"R2", "1111", 2, State::turbo},
      {"Y", "1110", 2, State::play},
      {"R3", "1111", 3, State::play}}},
    {"AColumnStartsWithOnlyStageZeroInPlay",
     {{"R0", "1000", 0, State::play}, {"C", "0000", 0, State::play}, {"L1", "0000", 0, State::play}}},
};

class SequencerTable : public Sequencer, public ::testing::WithParamInterface<Scenario> {};

TEST_P(SequencerTable, FollowsTheStateTable) {
    open();
    for (const Expect& e : GetParam().steps) {
        SCOPED_TRACE(e.cmd);
        run(e.cmd);
        EXPECT_EQ(opened(), e.open);
        EXPECT_EQ(seq->number, e.number);
        EXPECT_EQ(seq->state, e.state);
    }
    for (const auto& l : log.lines()) EXPECT_NE(l.level, eng::LogLevel::Error) << l.text;
}

std::string scenarioName(const ::testing::TestParamInfo<Scenario>& info) {
    return info.param.name;
}
INSTANTIATE_TEST_SUITE_P(Adder, SequencerTable, ::testing::ValuesIn(kScenarios), scenarioName);

TEST_F(Sequencer, TwoPlaysInARowAreReportedAndIgnored) {
    open();
    run("R0");
    run("Y");
    EXPECT_EQ(log.count(eng::LogLevel::Error, "不会有连续的Play"), 1);
    EXPECT_EQ(seq->state, State::play);
    EXPECT_EQ(opened(), "1000");
    EXPECT_TRUE(log.contains("play<color=#FFAA00> State, Play Number </color>0"));
    EXPECT_TRUE(log.contains("play 0<color=#FFAA00> this, Report </color>0"));
}

// Closing a stage in turbo leaves the tracks that have started their ball open, so that opening the stage
// again does not start that ball a second time; the others wait for the stage as usual.
TEST_F(Sequencer, ClosingAStageLeavesItsStartedTracksOpen) {
    open(5, 2);
    run("T");
    rb::TrakeMove& started = *stages[3]->trakes[0];
    rb::TrakeMove& waiting = *stages[3]->trakes[1];
    started.inBallOk = true;  // it took its ball and, its gate open, set it rolling
    run("P");                 // number 0: stages 2.. close
    EXPECT_TRUE(started.parentOk);
    EXPECT_FALSE(waiting.parentOk);
    EXPECT_FALSE(stages[2]->trakes[0]->parentOk);
}

TEST_F(Sequencer, APassResetReturnsToPlay) {
    open();
    run("T");
    rb::ControlGame::ResetPass.raise();
    EXPECT_EQ(seq->state, State::play);
}

// A stage reports once every one of its tracks has arrived, in any order; a reset in mid-stage starts
// the count afresh, so the stage never reports early in the next column.
TEST_F(Sequencer, AStageReportsWhenAllItsTracksArriveAndAResetClearsAPartialCount) {
    open(3, 3);
    rbtest::Recorder<int> reports(stages[1]->ActionEndTrake);
    auto arrive = [&](int stage, int k) { tracks[std::size_t(3 * stage + k)]->ActionEndTrake().raise(); };
    arrive(1, 2);
    arrive(1, 0);
    EXPECT_EQ(reports.count(), 0u);
    arrive(1, 1);
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(std::get<0>(reports.calls[0]), 1);

    for (auto* reset : {&rb::ControlGame::ResetLot, &rb::ControlGame::ResetPass}) {
        const std::size_t before = reports.count();
        arrive(1, 0);
        arrive(1, 1);
        reset->raise();
        EXPECT_EQ(stages[1]->index, 0);
        arrive(1, 2);
        EXPECT_EQ(reports.count(), before) << "a partial count of the last run made the stage report";
        arrive(1, 0);
        arrive(1, 1);
        EXPECT_EQ(reports.count(), before + 1);
    }
}

}  // namespace
