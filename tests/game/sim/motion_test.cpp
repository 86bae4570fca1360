// [Ball][MoveWork] leg by leg motion at a fixed frame time, the ball's resets and shrink, BallProperty.
#include <limits>
#include <memory>
#include <vector>

#include "eng/physics/collider.h"
#include "eng/physics/rigidbody.h"
#include "eng/render.h"
#include "sim/BallProperty.h"
#include "sim/MoveWork.h"
#include "sim_fixture.h"

namespace {

using eng::Vec3;
using simtest::pos;

// Fixture with one black ball at the origin and a recorder on its end-of-motion event. The
// position checks rely on the frame time of 0.125 s, where speed 1 gives one whole unit per step,
// and on BallMoveStart taking the first step itself, before a frame has run.
class Motion : public simtest::SimTest {
protected:
    rb::Ball* ball = nullptr;
    std::unique_ptr<rbtest::Recorder<>> ends;

    void SetUp() override {
        SimTest::SetUp();
        open();
        ball = &lay(false, {0, 0, 0});
        ends = std::make_unique<rbtest::Recorder<>>(ball->ActionEndBall());
    }
    void TearDown() override {
        // The recorder goes first, ahead of the base teardown. Tests that destroy the ball reset
        // it earlier, and resetting the empty pointer again does nothing.
        ends.reset();
        SimTest::TearDown();
    }
    float x() const { return pos(*ball).x; }
};

using BallParts = simtest::SimTest;

// A leg towards larger values must be strictly passed before it ends. From x = 1 the ball stands
// on 8 after frame 7, on 9 after frame 8 and on 10 after frame 9; frame 10 puts it back on 8 and
// reports. A leg of n whole units at speed 1 therefore takes n + 2 frames.
TEST_F(Motion, TwoPointLegOfEightUnitsEndsOnFrameTenWithOneReport) {
    ball->BallMoveStart({{0, 0, 0}, {8, 0, 0}}, 1, false);
    EXPECT_FLOAT_EQ(x(), 1);
    for (int f = 1; f <= 9; ++f) {
        frame();
        EXPECT_FLOAT_EQ(x(), 1.0f + float(f)) << "after frame " << f;  // passed at 9, one step more
        EXPECT_EQ(ends->count(), 0u);
    }
    frame();
    EXPECT_EQ(pos(*ball), Vec3(8, 0, 0));
    EXPECT_EQ(ends->count(), 1u);
    frames(5);
    EXPECT_EQ(ends->count(), 1u);
    EXPECT_EQ(pos(*ball), Vec3(8, 0, 0));
}

// Towards smaller values, standing on the target already counts, so the leg takes n + 1 frames,
// one fewer than its mirror image: 0 after frame 7, -1 after frame 8, then back on 0 with the
// report on frame 9.
TEST_F(Motion, ANegativeLegEndsWhenItReachesItsTargetExactly) {
    ball->BallMoveStart({{8, 0, 0}, {0, 0, 0}}, 1, false);
    EXPECT_FLOAT_EQ(x(), 7);
    frames(7);
    EXPECT_FLOAT_EQ(x(), 0);  // reached: the crossing is seen on the next step
    EXPECT_EQ(ends->count(), 0u);
    frame();
    EXPECT_FLOAT_EQ(x(), -1);
    frame();
    EXPECT_EQ(pos(*ball), Vec3(0, 0, 0));
    EXPECT_EQ(ends->count(), 1u);
}

// Each two unit leg takes four frames: x shows 1, 2, 3, 4 and is put back on 2, then z does the
// same. The end is reported once for the whole path, not once per leg.
TEST_F(Motion, TurnPointsChainWithinTheFrameAndFivePointsGoStraight) {
    ball->BallMoveStart({{0, 0, 0}, {2, 0, 0}, {2, 0, 2}}, 1, false);
    frames(4);  // first leg ends here and the second takes its first step in the same frame
    EXPECT_EQ(pos(*ball), Vec3(2, 0, 1));
    frames(4);
    EXPECT_EQ(pos(*ball), Vec3(2, 0, 2));
    EXPECT_EQ(ends->count(), 1u);

    // With five points the three in the middle are dropped and the ball runs from the first to the
    // last, so z stays 0 and the eight units take ten frames, like the single leg.
    ball->BallMoveStart({{0, 0, 0}, {0, 0, 4}, {4, 0, 4}, {4, 0, 0}, {8, 0, 0}}, 1, false);
    for (int f = 0; f < 9; ++f) {
        frame();
        EXPECT_FLOAT_EQ(pos(*ball).z, 0);
    }
    frame();
    EXPECT_EQ(pos(*ball), Vec3(8, 0, 0));
    EXPECT_EQ(ends->count(), 2u);
}

TEST_F(Motion, AReplacedMotionStopsWhereItIsAndNeverReports) {
    ball->BallMoveStart({{0, 0, 0}, {2, 0, 0}, {2, 0, 8}}, 1, false);
    frames(2);
    ball->BallMoveStart({{0, 5, 0}, {3, 5, 0}}, 1, false);
    // The new three unit leg needs only five frames. The rest would give the replaced path, 14
    // frames long in all, time to show a late report.
    frames(30);
    EXPECT_EQ(ends->count(), 1u);
    EXPECT_EQ(pos(*ball), Vec3(3, 5, 0));
}

// The speed is read on every step, not stored when the motion starts: the same leg goes from 1 to
// 2 at speed 1, then to 6 and 10 at speed 4.
TEST_F(Motion, ASpeedChangeTakesEffectOnTheNextStep) {
    ball->BallMoveStart({{0, 0, 0}, {40, 0, 0}}, 1, false);
    frame();
    EXPECT_FLOAT_EQ(x(), 2);
    rb::MatManager::Set->SetSpeed(4);
    frame();
    EXPECT_FLOAT_EQ(x(), 6);
    frame();
    EXPECT_FLOAT_EQ(x(), 10);
    // The turbo factor multiplies in the same way.
    rb::MatManager::Set->SetSpeed(1);
    ball->BallMoveStart({{0, 0, 0}, {40, 0, 0}}, 2.5f, false);
    EXPECT_FLOAT_EQ(x(), 2.5f);
}

// A path of one point, or of two equal points, still places the ball and reports its end, but on
// the next frame and not inside the call. An empty path leaves the ball where it was, reports
// nothing and logs one error.
TEST_F(Motion, ZeroLegsEndOnTheirNextStepAndAnEmptyPathIsRefused) {
    ball->BallMoveStart({{3, 0, 0}}, 1, false);
    EXPECT_EQ(pos(*ball), Vec3(3, 0, 0));
    frame();
    EXPECT_EQ(ends->count(), 1u);
    ball->BallMoveStart({{4, 0, 0}, {4, 0, 0}}, 1, false);
    frame();
    EXPECT_EQ(ends->count(), 2u);
    EXPECT_EQ(pos(*ball), Vec3(4, 0, 0));

    log.clear();
    ball->BallMoveStart({}, 1, false);
    frames(3);
    EXPECT_EQ(ends->count(), 2u);
    EXPECT_EQ(pos(*ball), Vec3(4, 0, 0));
    EXPECT_EQ(
        log.count(eng::LogLevel::Error, ball->gameObject().getComponent<rb::MoveWork>()->displayString() +
                                            " MoveStart: the path has no point (index out of range)"),
        1);
}

TEST_F(Motion, ABrokenPointGivesAnErrorNotABallThatNeverArrives) {
    float nan = std::numeric_limits<float>::quiet_NaN();
    // Comparisons with NaN are false, so a test for having passed the target could not end this
    // leg by itself. The motion has to notice the value, log it and still send its one end report.
    ball->BallMoveStart({{0, 0, 0}, {nan, 0, 0}}, 1, false);
    frames(2);
    EXPECT_EQ(ends->count(), 1u);
    EXPECT_TRUE(log.containsSubstring("not a finite number"));
}

// The x scale falls by the frame time on each step, and DestroyAnim takes the first step itself:
// 0.75 at once, then 0.5, 0.25 and 0. Quarters are exact in binary floating point, so 0 is really
// hit, and removal waits one more frame for a value below it.
TEST_F(Motion, DestroyAnimFlattensTheBallOverOneSecondThenRemovesIt) {
    ends.reset();  // the ball goes
    dt = 0.25f;
    // One frame must run before the new frame time applies to the step DestroyAnim takes between
    // frames.
    frame();
    eng::Ref<rb::Ball> held(ball);
    ball->DestroyAnim();
    EXPECT_FLOAT_EQ(ball->transform().localScale().x, 0.75f);
    const float expected[] = {0.5f, 0.25f, 0.0f};
    for (float e : expected) {
        frame();
        ASSERT_TRUE(held);
        EXPECT_FLOAT_EQ(held->transform().localScale().x, e);  // 0 is not below 0: still there
        EXPECT_EQ(held->transform().localScale(), Vec3(e, 1, 1));
    }
    frame();
    EXPECT_FALSE(held);
}

TEST_F(Motion, ResetHandlersRemoveTheBallAndEverySubscriptionItHeld) {
    ends.reset();  // the ball goes
    ball->BallMoveStart({{0, 0, 0}, {2, 0, 0}}, 1, true);
    // Each move with the flag set adds a subscription of its own, so this second call brings the
    // count to two for one ball.
    ball->BallMoveStart({{0, 0, 0}, {2, 0, 0}}, 1, true);
    auto& other = lay(true, {0, 3, 0});  // never moved with the flag: stays for a column reset
    EXPECT_EQ(rb::ControlGame::ResetLotForBall.count(), 2u);
    eng::Ref<rb::Ball> moved(ball), kept(&other);

    rb::ControlGame::ResetLotForBall.raise();
    // Checked before the next frame: the subscriptions are already gone when raise returns, ahead
    // of the removal of the ball itself.
    EXPECT_TRUE(rb::ControlGame::ResetLotForBall.empty());
    frame();
    EXPECT_FALSE(moved);
    EXPECT_TRUE(kept);
    EXPECT_EQ(rb::ControlGame::ResetPass.count(), 1u);  // the other ball's run reset only

    rb::ControlGame::ResetPass.raise();
    frame();
    EXPECT_FALSE(kept);
    EXPECT_TRUE(rb::ControlGame::ResetPass.empty());
    EXPECT_FALSE(log.containsSubstring("未解除事件"));
}

TEST_F(BallParts, SetBoolRedrawsABallThatIsNotActiveYetAndATemplateBallIsAKinematicTrigger) {
    rb::Ball* early = nullptr;
    // The registry comes first because SetBool takes its materials from what it publishes. The
    // ball's value must reach the renderer even though the ball has not been awakened.
    scene([&](eng::Scene& s) {
        rb::prefabs::makeSimRegistry(s);
        auto& go = s.createObject("Early");
        go.addComponent<eng::MeshRenderer>();
        early = &go.addComponent<rb::Ball>();
        early->SetBool(true);  // before the scene is handed over: no awake yet
    });
    EXPECT_EQ(early->gameObject().getComponent<eng::MeshRenderer>()->material, pal().ballWhite);
    early->SetBool(false);
    EXPECT_EQ(early->gameObject().getComponent<eng::MeshRenderer>()->material, pal().ballBlack);

    auto& made = rb::MatManager::Mat->GetBallObj(true, {1, 2, 3});
    auto* body = made.getComponent<eng::Rigidbody>();
    auto* sphere = made.getComponent<eng::SphereCollider>();
    ASSERT_TRUE(body && sphere && made.getComponent<rb::MoveWork>());
    EXPECT_TRUE(body->isKinematic);
    EXPECT_FALSE(body->useGravity);
    EXPECT_EQ(body->mass, 0);
    EXPECT_EQ(body->collisionDetectionMode, eng::CollisionDetectionMode::ContinuousSpeculative);
    EXPECT_TRUE(sphere->isTrigger);
    EXPECT_TRUE(sphere->isBody());
    EXPECT_EQ(made.getComponent<eng::MeshRenderer>()->material, pal().ballWhite);
}

// The plate is an ordinary Ball squashed to a height of 0.1 and set one unit lower, so y = 3
// becomes 2. Its collider stays out of the world, so it cannot set off a track entry or a slot.
TEST_F(BallParts, APlateIsAFlatBallBelowThePointThatTouchesNothing) {
    open();
    rb::Ball* plate = rb::MatManager::Mat->InstantiateBasePlane(true, {2, 3, 4}, 0.5f);
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(pos(*plate), Vec3(2, 2, 4));
    EXPECT_EQ(plate->transform().localScale(), Vec3(0.5f, 0.1f, 0.5f));
    EXPECT_FALSE(plate->gameObject().getComponent<eng::Collider>()->inWorld());
    EXPECT_EQ(plate->gameObject().getComponent<eng::MeshRenderer>()->material, pal().plateWhite);
    EXPECT_TRUE(plate->GetBool());
}

TEST_F(BallParts, AStandingBallShowsItsValueButCannotMove) {
    open();
    auto& go = engine.createObject("Standing");
    go.addComponent<eng::MeshRenderer>();
    auto& standing = go.addComponent<rb::BallProperty>();
    int inPlace = 0;
    standing.InPlace.subscribe(this, "n", [&] { ++inPlace; });
    standing.SetBool(true);
    EXPECT_EQ(go.getComponent<eng::MeshRenderer>()->material, pal().ballWhite);
    log.clear();
    standing.BallMoveStart({{0, 0, 0}, {5, 0, 0}}, 1, false);
    // A call the base type does not support logs an error and changes nothing, so the object
    // survives this reset, unlike a Ball, which is removed by one.
    standing.ResetPass();
    frames(5);
    EXPECT_EQ(pos(go), Vec3(0, 0, 0));
    EXPECT_TRUE(standing.GetBool());
    EXPECT_EQ(log.count(eng::LogLevel::Error, standing.displayString() + " BallMoveStart: not implemented"),
              1);
    EXPECT_EQ(log.count(eng::LogLevel::Error, standing.displayString() + " ResetPass: not implemented"), 1);
    standing.BallInPlace();
    EXPECT_EQ(inPlace, 1);
}

}  // namespace
