// [TrakeMove][Trake] taking balls at the entry, the start gate, copies, chaining, resets.
#include <memory>

#include "eng/physics/collider.h"
#include "sim/Trake.h"
#include "sim/TrakeMove.h"
#include "sim_fixture.h"

namespace {

using eng::Vec3;
using rb::TrakeMove;
using rb::prefabs::TrackSpec;
using simtest::pos;

// Fixture for a single track and a recorder on its arrivals. A track takes a ball when its entry
// volume touches one, then moves it as soon as its gate, parentOk, is open; inBallOk says that a
// ball has been taken and can be started by the gate.
class Track : public simtest::SimTest {
protected:
    TrakeMove* t = nullptr;
    std::unique_ptr<rbtest::Recorder<>> arrivals;

    // One track from (0,0,0) to (8,0,0): at speed 1 its ball arrives ten steps after it starts.
    void openTrack(TrackSpec desc = {}) {
        // An exit at the origin stands for "not given", so a spec cannot ask for a track that
        // really ends there.
        desc.out = desc.out == Vec3(0) ? Vec3(8, 0, 0) : desc.out;
        open([&](eng::GameObject& m) { t = &rb::prefabs::makeTrack(m, desc); });
        arrivals = std::make_unique<rbtest::Recorder<>>(t->ActionEndTrake());
    }
    void TearDown() override {
        arrivals.reset();
        SimTest::TearDown();
    }
    // n is the total since openTrack, not the number of further arrivals, so a second run waits
    // for arrived(2).
    bool arrived(std::size_t n) {
        return runUntil([&] { return arrivals->count() >= n; });
    }
};

// The entry volume leaves the world once it has its ball, so the track takes no second one.
// Opening a gate that is already open must not give the ball an extra step or restart it.
TEST_F(Track, AGateOpenedBeforeArrivalStartsTheBallAsItEntersAndOpeningTwiceDoesNothing) {
    openTrack();
    t->OnClickStart(true);
    auto& b = lay(true, {0.2f, 0, 0});
    frame();  // enters: placed on the entry, first step taken
    EXPECT_FLOAT_EQ(pos(b).x, 1);
    EXPECT_FALSE(t->colli->inWorld());
    t->OnClickStart(true);
    EXPECT_FLOAT_EQ(pos(b).x, 1);
    ASSERT_TRUE(arrived(1));
    EXPECT_EQ(pos(b), Vec3(8, 0, 0));
    frames(20);
    EXPECT_EQ(arrivals->count(), 1u);
}

// The ball is pulled from (0.3, 0, 0.1) onto the entry point and held there. Opening then takes
// the first step inside the call, so x is 1 before a frame has run. Closing clears parentOk only;
// the motion already belongs to the ball and runs to its end.
TEST_F(Track, AClosedGateHoldsTheBallAtTheEntryAndClosingNeverStopsAMovingBall) {
    openTrack();
    auto& b = lay(false, {0.3f, 0, 0.1f});
    frames(5);
    EXPECT_EQ(pos(b), Vec3(0, 0, 0));
    EXPECT_TRUE(t->inBallOk);
    EXPECT_EQ(t->ballObj.get(), &b.gameObject());

    t->OnClickStart(true);
    EXPECT_FLOAT_EQ(pos(b).x, 1);
    frames(2);
    t->OnClickStart(false);
    ASSERT_TRUE(arrived(1));
    EXPECT_FALSE(t->parentOk);
    EXPECT_TRUE(t->inBallOk);
}

// inBallOk stays set after an arrival, so going from closed to open starts the held ball again
// from the entry. Both calls are needed, as opening an open gate does nothing.
TEST_F(Track, ClosingThenOpeningAfterTheArrivalRunsTheSameBallAgain) {
    openTrack();
    auto& b = lay(true, {0, 0, 0});
    frame();
    t->OnClickStart(true);
    ASSERT_TRUE(arrived(1));
    t->OnClickStart(false);
    t->OnClickStart(true);
    EXPECT_FLOAT_EQ(pos(b).x, 1);  // jumped back onto the entry
    ASSERT_TRUE(arrived(2));
    EXPECT_EQ(balls().size(), 1u);
}

// With moveNow the ball leaves without setting inBallOk, so a later opening finds no ball to start
// and the finished ball stays at the exit.
TEST_F(Track, AMoveNowTrackMovesAtOnceAndIgnoresItsGate) {
    TrackSpec s;
    s.moveNow = true;
    openTrack(s);
    auto& b = lay(true, {0, 0, 0});
    frame();
    EXPECT_FLOAT_EQ(pos(b).x, 1);
    EXPECT_FALSE(t->inBallOk);
    ASSERT_TRUE(arrived(1));
    t->OnClickStart(false);
    t->OnClickStart(true);
    frames(20);
    EXPECT_EQ(arrivals->count(), 1u);
    EXPECT_EQ(pos(b), Vec3(8, 0, 0));
}

// pointAmount is the number of turn points plus two, here 3, 4 and 5. Up to four points the path
// holds them all; with five only the entry and the exit remain.
TEST_F(Track, PathsUseAtMostTwoTurnPointsAndThreeGoStraight) {
    open([&](eng::GameObject& m) {
        TrackSpec s;
        s.out = {8, 0, 0};
        for (auto turns : {std::vector<Vec3>{{0, 0, 2}}, std::vector<Vec3>{{0, 0, 2}, {8, 0, 2}},
                           std::vector<Vec3>{{0, 0, 2}, {8, 0, 2}, {8, 0, 4}}}) {
            s.turns = turns;
            rb::prefabs::makeTrack(m, s);
        }
    });
    // The indices below rely on the tracks being found in the order they were built.
    auto tracks = engine.findAll<TrakeMove>();
    ASSERT_EQ(tracks.size(), 3u);
    EXPECT_EQ(tracks[0]->GetTrakePoint(tracks[0]->pointAmount),
              (rb::PointPath{{0, 0, 0}, {0, 0, 2}, {8, 0, 0}}));
    EXPECT_EQ(tracks[1]->GetTrakePoint(tracks[1]->pointAmount),
              (rb::PointPath{{0, 0, 0}, {0, 0, 2}, {8, 0, 2}, {8, 0, 0}}));
    EXPECT_EQ(tracks[2]->pointAmount, 5);
    EXPECT_EQ(tracks[2]->GetTrakePoint(tracks[2]->pointAmount), (rb::PointPath{{0, 0, 0}, {8, 0, 0}}));
}

// The copy track's entry lies at x = 6, halfway along the main track. The ball passing there
// triggers a new ball of the same value, which runs the copy track while the first one carries on
// to x = 12.
TEST_F(Track, ACopyTrackMovesANewBallOfTheSameValueAndTheEnteringBallGoesOn) {
    TrakeMove *main = nullptr, *copy = nullptr;
    open([&](eng::GameObject& m) {
        main =
            &rb::prefabs::makeTrack(m, {.name = "Main", .in = {0, 0, 0}, .out = {12, 0, 0}, .moveNow = true});
        copy = &rb::prefabs::makeTrack(
            m, {.name = "Copy", .in = {6, 0, 0}, .out = {6, 0, 8}, .setCopyBall = true, .moveNow = true});
    });
    rbtest::Recorder<> mainEnd(main->ActionEndTrake()), copyEnd(copy->ActionEndTrake());
    auto& b = lay(true, {0, 0, 0});
    ASSERT_TRUE(runUntil([&] { return mainEnd.count() == 1 && copyEnd.count() == 1; }));
    auto all = balls();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(pos(b), Vec3(12, 0, 0));
    // The new ball is whichever of the two is not b, so the order of the search does not matter.
    rb::Ball* made = all[0] == &b ? all[1] : all[0];
    EXPECT_EQ(pos(*made), Vec3(6, 0, 8));
    EXPECT_TRUE(made->GetBool());
    // The copy track must hold on to the ball it made, not the one that triggered it.
    EXPECT_EQ(copy->ballObj.get(), &made->gameObject());
}

// Nothing opens the second gate by hand: otherParent links it to the first track's arrival. Its
// ball must already be held at the entry, which is why a frame runs before the first track starts.
TEST_F(Track, ATrackChainedToAnotherStartsInTheFrameOfThatArrival) {
    TrakeMove *first = nullptr, *second = nullptr;
    open([&](eng::GameObject& m) {
        first = &rb::prefabs::makeTrack(m, {.name = "First", .in = {0, 0, 0}, .out = {8, 0, 0}});
        second = &rb::prefabs::makeTrack(
            m, {.name = "Second", .in = {0, 0, 5}, .out = {8, 0, 5}, .otherParent = first});
    });
    auto& a = lay(true, {0, 0, 0});
    auto& b = lay(false, {0, 0, 5});
    frame();
    first->OnClickStart(true);
    rbtest::Recorder<> firstEnd(first->ActionEndTrake());
    // The wait ends in the very frame of the arrival, so b at x = 1 shows that its first step was
    // taken in that same frame and not one later.
    ASSERT_TRUE(runUntil([&] { return firstEnd.count() == 1; }));
    EXPECT_EQ(pos(a), Vec3(8, 0, 0));
    EXPECT_EQ(pos(b), Vec3(1, 0, 5));  // already one step along
    EXPECT_TRUE(second->parentOk);
}

// The previous track's path ends inside the next entry. A closed next gate keeps the ball and lets the
// previous motion finish (and report); an open one takes the ball over and the previous motion never
// ends.
TEST_F(Track, HandOverToAClosedOrAnOpenGate) {
    for (bool nextOpen : {false, true}) {
        SCOPED_TRACE(nextOpen ? "open" : "closed");
        TrakeMove *first = nullptr, *next = nullptr;
        open([&](eng::GameObject& m) {
            first = &rb::prefabs::makeTrack(m, {.name = "First", .in = {0, 0, 0}, .out = {8, 0, 0}});
            next = &rb::prefabs::makeTrack(m, {.name = "Next", .in = {8, 0, 0}, .out = {8, 0, 8}});
        });
        rbtest::Recorder<> firstEnd(first->ActionEndTrake()), nextEnd(next->ActionEndTrake());
        auto& b = lay(true, {0, 0, 0});
        frame();
        if (nextOpen) next->OnClickStart(true);
        first->OnClickStart(true);
        if (nextOpen) {
            // A report from the first track also ends the wait. If its motion had finished by
            // itself, the next check would fail with no arrival on the next track.
            ASSERT_TRUE(runUntil([&] { return nextEnd.count() == 1 || firstEnd.count() > 0; }));
            EXPECT_EQ(nextEnd.count(), 1u);
            EXPECT_EQ(pos(b), Vec3(8, 0, 8));
            // The first track's handler is still on the ball, so it hears the end of the ball's next
            // motion: the same arrival, reported by both tracks.
            EXPECT_EQ(firstEnd.count(), 1u);
        } else {
            // The first track needs only ten frames. The others show that the ball stays put at a
            // closed gate.
            frames(30);
            EXPECT_EQ(firstEnd.count(), 1u);
            EXPECT_EQ(pos(b), Vec3(8, 0, 0));
            EXPECT_TRUE(next->inBallOk);
            next->OnClickStart(true);
            frames(15);
            EXPECT_EQ(nextEnd.count(), 1u);
            EXPECT_EQ(pos(b), Vec3(8, 0, 8));
        }
    }
}

// ResetLot clears both flags and puts the entry volume back. The gate was open before the reset,
// so the new ball staying at the entry shows that the old opening does not carry over.
TEST_F(Track, AColumnResetReArmsTheEntryForOneNewBallWithTheGateClosed) {
    openTrack();
    lay(true, {0, 0, 0});
    frame();
    t->OnClickStart(true);
    ASSERT_TRUE(arrived(1));
    auto& second = lay(false, {0.5f, 0, 0});
    frames(3);
    EXPECT_EQ(pos(second), Vec3(0.5f, 0, 0));  // the entry is closed for this column

    rb::ControlGame::ResetLot.raise();
    EXPECT_FALSE(t->parentOk);
    EXPECT_FALSE(t->inBallOk);
    frame();  // the re-armed volume reports the ball resting in it
    EXPECT_EQ(pos(second), Vec3(0, 0, 0));
    EXPECT_TRUE(t->inBallOk);
    frames(3);
    EXPECT_EQ(pos(second), Vec3(0, 0, 0));
}

// The static OnClickStart covers both ways of having no track, a Ref whose object was destroyed
// and a Ref that never had one, with one warning each.
TEST_F(Track, ARunResetOnlyLogsAndAGoneTrackSaysThisIsNull) {
    openTrack();
    log.clear();
    rb::ControlGame::ResetPass.raise();
    EXPECT_TRUE(log.contains(t->displayString() + " Reset the pass."));

    eng::Ref<TrakeMove> held(t);
    arrivals.reset();
    t->gameObject().destroy();
    frame();
    log.clear();
    TrakeMove::OnClickStart(held, true);
    TrakeMove::OnClickStart(eng::Ref<TrakeMove>(), false);
    EXPECT_EQ(log.count(eng::LogLevel::Warning, "This is Null."), 2);
    rb::ControlGame::ResetLot.raise();  // its handlers went with it
}

// Trake has an entry volume and the same tag as TrakeMove, but a ball reaches it only through
// OnClickBallIn. With moveNow it then runs to the exit; without it the ball is placed on the entry
// and held, with inBallOk set.
TEST_F(Track, TheReducedTrackMovesOnlyWithMoveNowAndOnlyWhenHandedABall) {
    rb::Trake *now = nullptr, *later = nullptr;
    open([&](eng::GameObject& m) {
        for (bool moveNow : {true, false}) {
            auto& go = m.createChild(moveNow ? "Now" : "Later");
            go.setTag("Trake");
            go.addComponent<eng::SphereCollider>(Vec3(0, 0, 0), 0.4f);
            auto& in = go.createChild("In");
            auto& out = go.createChild("Out");
            out.transform().setPosition({0, 0, 6});
            auto& tr = go.addComponent<rb::Trake>();
            tr.inPoint = &in;
            tr.outPoint = &out;
            tr.moveNow = moveNow;
            (moveNow ? now : later) = &tr;
        }
    });
    auto& rolling = lay(true, {-5, 0, 0});
    rolling.BallMoveStart({{-5, 0, 0}, {5, 0, 0}}, 1, false);
    // The ten unit leg takes twelve frames and has a step at x = 0, inside both volumes, so the
    // ball was not missed by stepping over them.
    frames(20);
    EXPECT_EQ(pos(rolling), Vec3(5, 0, 0));  // passed the volume: balls do not hand themselves over

    rbtest::Recorder<> ends(now->ActionEndTrake);
    now->OnClickBallIn(rolling.gameObject());
    ASSERT_TRUE(runUntil([&] { return ends.count() == 1; }));
    EXPECT_EQ(pos(rolling), Vec3(0, 0, 6));

    auto& waiting = lay(false, {3, 0, 3});
    later->OnClickBallIn(waiting.gameObject());
    frames(10);
    EXPECT_EQ(pos(waiting), Vec3(0, 0, 0));
    EXPECT_TRUE(later->inBallOk);
}

}  // namespace
