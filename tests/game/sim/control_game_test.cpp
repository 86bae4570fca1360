// [ControlGame] the level-wide events: reset order, clearing at scene leave, pass end, start.
#include <string>
#include <vector>

#include "progress/Mission.h"
#include "shell/Manager.h"
#include "sim/ControlGame.h"
#include "sim_fixture.h"

namespace {

using rb::ControlGame;

// A derived controller whose column reset and clear step must be the ones the base calls.
class CountingControl : public ControlGame {
    RB_COMPONENT(CountingControl)
public:
    int lots = 0;
    int clears = 0;
    void OnClickResetTheLot() override {
        ++lots;
        ControlGame::OnClickResetTheLot();
    }
    void ClearAllEvent() override {
        ++clears;
        ControlGame::ClearAllEvent();
    }
};

class ControlGameTest : public simtest::SimTest {
protected:
    CountingControl* control = nullptr;
    std::vector<std::string> calls;

    void openControl() {
        open([&](eng::GameObject& m) { control = &m.addComponent<CountingControl>(); });
    }
    void note(eng::Event<>& e, const std::string& tag) {
        e.subscribe(this, tag, [this, tag] { calls.push_back(tag); });
    }
};

TEST_F(ControlGameTest, AResetRunsEveryPassHandlerThenEveryLotHandlerThenTheBallHandlers) {
    openControl();
    // Subscribed out of order, and a pass handler that subscribes a late lot handler during the reset.
    note(ControlGame::ResetLotForBall, "ball1");
    note(ControlGame::ResetLot, "lot1");
    note(ControlGame::ResetPass, "pass1");
    ControlGame::ResetPass.subscribe(this, "pass2", [this] {
        calls.push_back("pass2");
        note(ControlGame::ResetLot, "lot2");
    });
    note(ControlGame::ResetLotForBall, "ball2");

    control->OnClickResetPassBtu();
    EXPECT_EQ(calls, (std::vector<std::string>{"pass1", "pass2", "lot1", "lot2", "ball1", "ball2"}));
    EXPECT_EQ(control->lots, 1);  // through the virtual slot

    calls.clear();
    control->OnClickResetTheLot();  // between two columns: no ResetPass
    EXPECT_EQ(calls, (std::vector<std::string>{"lot1", "lot2", "ball1", "ball2"}));
}

TEST_F(ControlGameTest, HandlersFollowTheEventRulesDuringARaise) {
    openControl();
    int self = 0;
    ControlGame::ResetPass.subscribe(this, "self", [&] {
        ++self;
        ControlGame::ResetPass.unsubscribe(this, "self");
    });
    int twice = 0;
    for (int i = 0; i < 2; ++i) ControlGame::ResetLotForBall.subscribe(this, "twice", [&] { ++twice; });

    control->OnClickResetPassBtu();
    control->OnClickResetPassBtu();
    EXPECT_EQ(self, 1);
    EXPECT_EQ(twice, 4);
    ControlGame::ResetLotForBall.unsubscribe(this, "twice");
    control->OnClickResetTheLot();
    EXPECT_EQ(twice, 5);
}

TEST_F(ControlGameTest, ClearAllEventEmptiesTheFourEventsAndSaysWhichWereEmpty) {
    openControl();
    int any = 0;
    ControlGame::PassEnd.subscribe(this, "p", [&] { ++any; });
    ControlGame::ResetLotForBall.subscribe(this, "b", [&] { ++any; });
    log.clear();

    control->ClearAllEvent();
    // ResetPass and ResetLot were empty; ResetLotForBall is cleared without a word either way.
    EXPECT_EQ(log.texts(),
              (std::vector<std::string>{control->displayString() + " <color=#00AAFF>Clear all event.</color>",
                                        "Event null.", "Event null."}));
    control->OnClickResetPassBtu();
    control->OnClickPassEnd();
    EXPECT_EQ(any, 0);
    for (auto* e : {&ControlGame::ResetPass, &ControlGame::ResetLot, &ControlGame::ResetLotForBall,
                    &ControlGame::PassEnd})
        EXPECT_TRUE(e->empty());

    log.clear();
    control->ClearAllEvent();
    EXPECT_EQ(log.count("Event null."), 3);
}

TEST_F(ControlGameTest, PassEndIsRaisedPerCallAndStartRaisesNothing) {
    openControl();
    note(ControlGame::PassEnd, "end");
    note(ControlGame::ResetPass, "pass");
    note(ControlGame::ResetLot, "lot");
    note(ControlGame::ResetLotForBall, "ball");

    control->OnClickStartUpBtu();
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(log.contains("Start. 依次出发"));

    control->OnClickPassEnd();
    control->OnClickPassEnd();
    EXPECT_EQ(calls, (std::vector<std::string>{"end", "end"}));
}

TEST_F(ControlGameTest, AControllerThatIsGoneSaysThisIsNullAndRaisesNothing) {
    openControl();
    eng::Ref<ControlGame> held(control);
    control->gameObject().destroy();
    frame();
    ASSERT_FALSE(held);
    note(ControlGame::PassEnd, "end");
    log.clear();
    ControlGame::OnClickPassEnd(held);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(log.count(eng::LogLevel::Warning, "This is Null."), 1);
}

// With the scene flow present, leaving the scene runs the most derived clear step, and every part of
// the machine lets go of the level events and of the scene flow's own event.
TEST_F(ControlGameTest, LeavingTheSceneEmptiesTheLevelEventsAndTheMachinesOwnSubscriptions) {
    rb::Mission* mission = nullptr;
    scene([&](eng::Scene& s) {
        rb::prefabs::makeSimRegistry(s);
        mission = &s.createObject("Boot").addComponent<rb::Mission>();
        rb::Manager::Mis = mission;
        auto& m = s.createObject("Machine");
        control = &m.addComponent<CountingControl>();
        rb::prefabs::WiredGateSpec g;
        g.ballOut = {0, 0, 6};
        auto gate = rb::prefabs::makeWiredGate(m, g);
        rb::prefabs::makeTrack(m, rb::prefabs::feedTrack(gate.laneA));
    });
    frame();
    lay(true, {20, 0, 0}).BallMoveStart({{20, 0, 0}, {30, 0, 0}}, 1, true);
    ASSERT_FALSE(ControlGame::ResetLot.empty());
    ASSERT_FALSE(ControlGame::ResetLotForBall.empty());

    mission->ClearEvents.raise();
    EXPECT_EQ(control->clears, 1);
    for (auto* e : {&ControlGame::ResetPass, &ControlGame::ResetLot, &ControlGame::ResetLotForBall,
                    &ControlGame::PassEnd})
        EXPECT_TRUE(e->empty());
    // Only the controller's own clear step stays, until the controller goes with its scene.
    EXPECT_EQ(mission->ClearEvents.count(), 1u);
    rb::Manager::Mis = nullptr;
}

}  // namespace
