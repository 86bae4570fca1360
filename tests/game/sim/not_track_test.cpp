// [Trake_NOT] the NOT track: turning plane, inverse balls, one arrival at the exit, reset.
#include <memory>

#include "sim/Trake_NOT.h"
#include "sim_fixture.h"

namespace {

using eng::Vec3;
using simtest::pos;

class NotTrack : public simtest::SimTest {
protected:
    rb::prefabs::NotTrack n;
    std::unique_ptr<rbtest::Recorder<>> arrivals;

    void openBox() {
        open([&](eng::GameObject& m) {
            n = rb::prefabs::makeNotTrack(m, {.origin = {0, 0, 0}, .out = Vec3(0, 0, 6)});
        });
        arrivals = std::make_unique<rbtest::Recorder<>>(n.track->ActionEndTrake());
    }
    void TearDown() override {
        arrivals.reset();
        SimTest::TearDown();
    }
    float turn() const { return n.plane->transform().localEulerAngles().y; }
};

TEST_F(NotTrack, APlaneTurnsTwentyFiveDegreesPerStepAndStopsAtTheFirstStepPastNinety) {
    openBox();
    n.track->OnClickStart(true);
    lay(false, n.in);  // black in: the plane turns towards increasing angles
    frame();           // taken; the turn starts inside the contact
    EXPECT_FLOAT_EQ(turn(), 25);
    for (float expected : {50.0f, 75.0f, 100.0f}) {
        frame();
        EXPECT_FLOAT_EQ(turn(), expected);
    }
    frames(4);
    EXPECT_FLOAT_EQ(turn(), 100);  // not trimmed back to 90

    rb::ControlGame::ResetLot.raise();
    EXPECT_EQ(n.plane->transform().localEulerAngles(), Vec3(0, 0, 0));
}

TEST_F(NotTrack, AResetMidTurnLeavesThePlaneAtRest) {
    openBox();
    n.track->OnClickStart(true);
    lay(true, n.in);
    frames(2);
    EXPECT_FLOAT_EQ(turn(), -50);
    rb::ControlGame::ResetLot.raise();
    frames(3);
    EXPECT_EQ(n.plane->transform().localEulerAngles(), Vec3(0, 0, 0));
}

TEST_F(NotTrack, AWhiteBallComesOutBlackAndTheArrivalIsTheOutputBalls) {
    openBox();
    auto& in = lay(true, n.in + Vec3(0.2f, 0, 0));
    frame();
    // The gate is closed: the inverse ball already stands behind the plane, the white one waits.
    ASSERT_TRUE(n.track->upBallObj);
    rb::Ball* up = n.track->upBallObj->getComponent<rb::Ball>();
    EXPECT_FALSE(up->GetBool());
    EXPECT_EQ(pos(*up), pos(*n.track->backPoint));
    EXPECT_EQ(pos(in), n.in);
    EXPECT_FALSE(n.track->outValue);
    frames(5);
    EXPECT_EQ(pos(in), n.in);

    n.track->OnClickStart(true);
    EXPECT_FLOAT_EQ(turn(), -25);
    ASSERT_TRUE(runUntil([&] { return pos(in) == pos(*n.track->inEndPoint); }));
    EXPECT_EQ(arrivals->count(), 0u);  // the entering ball's stop is no arrival
    ASSERT_TRUE(runUntil([&] { return arrivals->count() == 1; }));
    ASSERT_TRUE(n.track->outBallObj);
    rb::Ball* out = n.track->outBallObj->getComponent<rb::Ball>();
    EXPECT_FALSE(out->GetBool());
    EXPECT_EQ(pos(*out), Vec3(0, 0, 6));
    EXPECT_EQ(pos(*up), pos(*n.track->outStartPoint));  // the risen ball stays
    EXPECT_EQ(balls().size(), 3u);
    frames(20);
    EXPECT_EQ(arrivals->count(), 1u);

    // All three were moved for column removal.
    rb::ControlGame::ResetLotForBall.raise();
    frame();
    EXPECT_TRUE(balls().empty());
}

}  // namespace
