// [Adder][Level] The level 9 controller in its scene: what its start-up wires (and in which order), the
// lot flow of a pass (start raises lot 0 once; between lots ResetLot, ResetLotForBall, then the next
// lot; after lot 3 the pass end and no lot 4), the output view growing one cell per lot, a reset in the
// middle of a run, a lot that waits for both result tracks, and leaving and entering the scene again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adder_level.h"
#include "eng/physics/collider.h"
#include "eng/ui/widgets.h"
#include "sim/GetMaterial.h"
#include "sim/GetScoreBit.h"
#include "sim/PlusTrakes.h"

namespace {

using addertest::AdderLevel;

class AdderFlow : public AdderLevel {
protected:
    std::vector<std::string> events;

    void note() {
        rb::ControlGame::ResetPass.subscribe(this, "rp", [this] { events.push_back("ResetPass"); });
        rb::ControlGame::ResetLot.subscribe(this, "rl", [this] { events.push_back("ResetLot"); });
        rb::ControlGame::ResetLotForBall.subscribe(this, "rb",
                                                   [this] { events.push_back("ResetLotForBall"); });
        rb::ControlGame::PassEnd.subscribe(this, "pe", [this] { events.push_back("PassEnd"); });
        rb::ControlFull::LotActionOnce.subscribe(
            this, "lot", [this](int k) { events.push_back("Lot" + std::to_string(k)); });
    }
    rb::LotIndex& lots() { return *rb::ControlFull::Lot; }
    rb::GetScore& sum() {
        for (auto* g : engine.findAll<rb::GetScore>())
            if (!dynamic_cast<rb::GetScoreCO*>(g)) return *g;
        throw std::runtime_error("no sum readout");
    }
    std::vector<std::size_t> counts() {
        std::vector<std::size_t> c;
        for (eng::EventBase* e : std::initializer_list<eng::EventBase*>{
                 &rb::ControlGame::ResetPass, &rb::ControlGame::ResetLot, &rb::ControlGame::ResetLotForBall,
                 &rb::ControlGame::PassEnd, &rb::ControlFull::LotActionOnce, &rb::ControlFull::StepActionAll,
                 &rb::ControlFull::StepPause, &rb::ControlFull::StepPlaying, &rb::ControlFull::InputActionA,
                 &rb::ControlFull::InputActionB, &rb::ControlFull::ScoreAction})
            c.push_back(e->count());
        return c;
    }
};

TEST_F(AdderFlow, TheSceneOpensWiredInTheOrderItsStartUpNeeds) {
    openLevel();
    for (const auto& l : log.lines()) EXPECT_EQ(l.level, eng::LogLevel::Info) << l.text;
    ASSERT_TRUE(rb::ControlFull::Lot && rb::ControlFull::Inst);
    ASSERT_TRUE(rb::ControlFullUI::PlusBtu && rb::ControlFullUI::PlayBtu && rb::ControlFullUI::SpeedBtu);
    ASSERT_EQ(lots().trakeOut.size(), 3u);
    ASSERT_EQ(lots().trakeIn.size(), 2u);
    EXPECT_EQ(lots().trakeIn[0]->gameObject().name(), "TrakeCarry");
    EXPECT_EQ(lots().trakeIn[1]->gameObject().name(), "TrakeSum");
    // The panel holder and the step sequencer start before the controller, which hands their handler
    // lists over as they stand: the play panel's commands reach the sequencer.
    auto& control = only<rb::ControlFull>();
    EXPECT_LT(only<rb::ControlFullUI>().executionOrder(), control.executionOrder());
    EXPECT_LT(steps().executionOrder(), control.executionOrder());
    EXPECT_EQ(play().PauseAction.count(), 1u);
    EXPECT_EQ(play().PlayAction.count(), 1u);
    EXPECT_EQ(play().AllAction.count(), 1u);
    EXPECT_TRUE(speedPanel().SetSpeed);
    // The start button's handlers, in order: the run panels, the input panel holder, the controller.
    EXPECT_EQ(plus().plusBtu->onClick.count(), 5u);
    EXPECT_EQ(plus().resetBtu->onClick.count(), 4u);
    EXPECT_EQ(steps().amount, 4);
}

TEST_F(AdderFlow, APassRunsItsFourLotsAndEndsOnce) {
    openLevel();
    note();
    setInputs(15, 1);
    ASSERT_TRUE(press(plus().plusBtu));
    ASSERT_TRUE(press(play().playBtu));
    ASSERT_TRUE(runPass());
    frames(60);
    const std::vector<std::string> want{
        "Lot0", "ResetLot", "ResetLotForBall", "Lot1", "ResetLot", "ResetLotForBall",
        "Lot2", "ResetLot", "ResetLotForBall", "Lot3", "PassEnd"};
    EXPECT_EQ(events, want);
    // The view grew one cell per lot, bits 0..3 of 15 + 1 all 0, then the carry.
    ASSERT_EQ(scores.size(), 5u);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(scores[std::size_t(k)].lot, k);
        EXPECT_EQ(scores[std::size_t(k)].bits.at(std::size_t(k)), k == 4) << "bit " << k;
    }
    EXPECT_EQ(shown(), "16");
    EXPECT_EQ(log.count("<color=#00AA00>Plus lot 4 end.</color>"), 1);
    EXPECT_EQ(log.count("Reset lot once."), 3);
    // The start button stays off after the pass, the run panels are gone.
    EXPECT_FALSE(plus().plusBtu->interactable);
    EXPECT_FALSE(whyNot(play().playBtu).empty());
    EXPECT_FALSE(speedPanel().addImage->enabled());
    // Four carry discs lie under the carry slots; the reset takes them and disarms every slot.
    int discs = 0;
    for (const rb::Ball* b : engine.findAll<rb::Ball>())
        if (b->transform().localScale() == eng::Vec3(0.5f, 0.1f, 0.5f)) ++discs;
    EXPECT_EQ(discs, 4);
    ASSERT_TRUE(press(plus().resetBtu));
    frame();
    for (const rb::Ball* b : engine.findAll<rb::Ball>())
        EXPECT_NE(b->transform().localScale(), eng::Vec3(0.5f, 0.1f, 0.5f))
            << "a carry disc outlived the pass";
    for (const auto* slot : engine.findAll<rb::GetScoreBit>()) EXPECT_FALSE(slot->colli->enabled());
}

TEST_F(AdderFlow, ALotEndsOnlyWhenBothResultTracksHaveParked) {
    openLevel();
    note();
    ASSERT_TRUE(press(plus().plusBtu));
    events.clear();
    for (std::size_t first : {0u, 1u}) {
        SCOPED_TRACE("first " + std::to_string(first));
        const int lot = lots().lot;
        lots().trakeIn[first]->ActionEndTrake().raise();
        EXPECT_EQ(lots().towEnd, 1);
        EXPECT_TRUE(events.empty());
        lots().trakeIn[1 - first]->ActionEndTrake().raise();
        EXPECT_EQ(lots().towEnd, 0);
        EXPECT_EQ(events,
                  (std::vector<std::string>{"ResetLot", "ResetLotForBall", "Lot" + std::to_string(lot + 1)}));
        events.clear();
    }
}

TEST_F(AdderFlow, AResetInTheMiddleOfARunStartsAfresh) {
    openLevel();
    setInputs(7, 5);
    ASSERT_TRUE(press(plus().plusBtu));
    for (int i = 0; i < 60 * 20 && scores.size() < 2; ++i) frame();
    ASSERT_GE(scores.size(), 2u) << "the run did not get into its second lot";
    ASSERT_TRUE(press(plus().resetBtu));
    frame();
    // A fresh set of input balls, all 0, and nothing else of the run.
    EXPECT_EQ(ballCount(), 17);
    for (const rb::Ball* b : engine.findAll<rb::Ball>()) EXPECT_FALSE(b->GetBool());
    EXPECT_EQ(lots().lot, 0);
    for (rb::InputButton* panel : {plus().inputButtonA.get(), plus().inputButtonB.get()}) {
        EXPECT_EQ(panel->textValue->text, "0");
        for (const auto& b : panel->btus) EXPECT_TRUE(b->interactable);
    }
    EXPECT_TRUE(plus().plusBtu->interactable);
    EXPECT_FALSE(whyNot(play().pauseBtu).empty());
    for (const auto& cell : output().btuImages) EXPECT_FALSE(cell->enabled());
    EXPECT_EQ(steps().number, 0);
    EXPECT_EQ(steps().state, rb::State::play);
    // And the next run adds what it is given.
    scores.clear();
    setInputs(3, 3);
    ASSERT_TRUE(press(plus().plusBtu));
    ASSERT_TRUE(press(play().playBtu));
    ASSERT_TRUE(runPass());
    EXPECT_EQ(shown(), "6");
    for (const auto& l : log.lines()) EXPECT_NE(l.level, eng::LogLevel::Error) << l.text;
}

TEST_F(AdderFlow, ABallInADisarmedSlotIsNotRead) {
    openLevel();
    const rb::GetScoreBit& slot = *sum().bits.at(0);
    rb::MatManager::Mat->GetBallObj(true, slot.transform().position() + eng::Vec3(0, 0.5f, 0));
    frames(5);
    EXPECT_TRUE(scores.empty());
    EXPECT_EQ(shown(), "0");
}

// The scene flow's leave step empties all eleven level events; entering again gives exactly the new
// scene's subscribers.
TEST_F(AdderFlow, LeavingAndEnteringAgainLeavesOneSetOfSubscribers) {
    ASSERT_TRUE(engine.openScene(addertest::kAdderScene));
    frames(2);
    const std::vector<std::size_t> first = counts();
    // Every event has subscribers but ResetLotForBall: no ball has moved yet.
    for (std::size_t i = 0; i < first.size(); ++i) {
        if (i != 2) {
            EXPECT_GT(first[i], 0u) << "event " << i;
        }
    }
    only<rb::ControlFull>().ClearAllEvent();
    for (std::size_t c : counts()) EXPECT_EQ(c, 0u);
    ASSERT_TRUE(engine.openScene(addertest::kAdderScene));
    frames(2);
    EXPECT_EQ(counts(), first);
    EXPECT_EQ(speed(), 2);
}

}  // namespace
