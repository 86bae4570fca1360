// [Adder][Tracks] The adder's track kinds on fixture scenes, set up with the level-editor operations:
// an input track opens one column at a time (its ball or, in copy mode, a copy of it goes); a result
// track parks the k-th ball of a pass at exit k, beyond every column reset, and shares its last exit
// with any ball beyond it; the final-carry track takes its ball only after the pass has ended.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "adder_fixture.h"
#include "eng/game_object.h"
#include "eng/physics/collider.h"
#include "prefabs/prefabs.h"
#include "sim/GetMaterial.h"
#include "sim/GetSetPoint.h"
#include "sim/PlusTrakes.h"

namespace {

using eng::GameObject;
using eng::Vec3;

// The tests build small track scenes in code, run them frame by frame and compare ball positions
// exactly with the points they were laid out from. Inside the callback given to open(), a test
// makes a track object, hangs named point children on it, adds the track component, then calls the
// GetSetPoint operations, which come last because they work on those children and that component.
// Balls are laid on entry points afterwards, and a handler on ActionEndTrake counts arrivals. The
// level events are static, so every test shares them and the fixture clears them on both sides.
GameObject& trackObject(GameObject& parent, const std::string& name, Vec3 at) {
    auto& go = parent.createChild(name);
    go.setTag("Trake");
    go.transform().setPosition(at);
    return go;
}

GameObject& point(GameObject& track, const std::string& name, Vec3 at) {
    auto& p = track.createChild(name);
    p.transform().setPosition(at);
    return p;
}

class AdderTracks : public rbtest::EngineTest {
protected:
    eng::LogCapture log;
    GameObject* machine = nullptr;

    void SetUp() override {
        // With a fixed step of 1/60 s, frame counts are simulated time: the 600 frames runUntil
        // allows by default are ten seconds.
        dt = 1.0f / 60.0f;
        rbtest::clearLevelEvents();
    }
    void TearDown() override { rbtest::clearLevelEvents(); }

    // The registry goes in before build runs, and one frame passes afterwards, so a test first
    // looks at its track after an update. build runs inside this call, which is why tests can fill
    // a local track pointer from it.
    void open(const std::function<void(GameObject&)>& build) {
        scene([&](eng::Scene& s) {
            rb::prefabs::makeSimRegistry(s);
            machine = &s.createObject("Machine");
            build(*machine);
        });
        frame();
    }
    rb::Ball& lay(bool v, Vec3 at) {
        return *rb::MatManager::Mat->GetBallObj(v, at).getComponent<rb::Ball>();
    }
    static Vec3 at(const rb::Ball& b) { return b.transform().position(); }
    // Tests pred before each frame, so a condition that already holds costs no frame. It is called
    // once more for the result and therefore must not change anything itself.
    bool runUntil(const std::function<bool()>& pred, int maxFrames = 600) {
        for (int i = 0; i < maxFrames && !pred(); ++i) frame();
        return pred();
    }
    // Raises the two events in the order the level's controller does between lots.
    static void columnReset() {
        rb::ControlGame::ResetLot.raise();
        rb::ControlGame::ResetLotForBall.raise();
    }
};

// ---- input track
const Vec3 kOut{0, 0, 8};
// Entries lie at z = 0, -2, -4 and -6, in line with the exit at z = 8, so the ball of column 1 has
// to pass entry 0, where another ball is waiting.
Vec3 entry(int k) {
    return {0, 0, -2.0f * float(k)};
}

rb::TrakePlusOut& inputTrack(GameObject& m, bool copy) {
    auto& go = trackObject(m, "TrakeA", entry(0));
    for (int k = 0; k < 4; ++k) point(go, "In" + std::to_string(k), entry(k));
    point(go, "Out", kOut);
    auto& t = go.addComponent<rb::TrakePlusOut>();
    t.setCopyBall = copy;
    auto& points = go.addComponent<rb::GetSetPoint>();
    points.GetTrakePoint();
    points.SetToTrake();
    points.GetPlusOutPoint4();
    points.AddColliderToOut4();
    points.SetToPlusOut();
    return t;
}

TEST_F(AdderTracks, AnInputTrackTakesOnlyTheBallOfTheColumnItOpens) {
    rb::TrakePlusOut* track = nullptr;
    open([&](GameObject& m) { track = &inputTrack(m, false); });
    ASSERT_EQ(track->colli4.size(), 4u);
    ASSERT_EQ(track->inPoint4.size(), 4u);
    for (auto& c : track->colli4) EXPECT_FALSE(c->enabled()) << "volumes are closed until a column opens";
    std::vector<rb::Ball*> balls;
    // Odd columns get a true ball, even ones a false ball.
    for (int k = 0; k < 4; ++k) balls.push_back(&lay(k % 2 == 1, entry(k)));
    int arrivals = 0;
    track->ActionEndTrake().subscribe(this, "arrive", [&] { ++arrivals; });
    frames(5);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(at(*balls[std::size_t(k)]), entry(k)) << "nothing opened yet";

    track->OnClickStart(1);
    EXPECT_EQ(track->inPoint, track->inPoint4[1]);
    ASSERT_TRUE(runUntil([&] { return arrivals > 0; }));
    // Half a second more would show a second arrival or a neighbour set off by the passing ball.
    frames(30);
    EXPECT_EQ(arrivals, 1);
    EXPECT_EQ(at(*balls[1]), kOut);
    for (int k : {0, 2, 3}) EXPECT_EQ(at(*balls[std::size_t(k)]), entry(k)) << "column " << k << " moved";
    EXPECT_FALSE(track->colli4[1]->enabled());
    // A column reset neither closes nor opens anything on an input track.
    columnReset();
    for (auto& c : track->colli4) EXPECT_FALSE(c->enabled());
}

TEST_F(AdderTracks, AnInputTrackInCopyModeLeavesItsBallAndRunsACopy) {
    rb::TrakePlusOut* track = nullptr;
    open([&](GameObject& m) { track = &inputTrack(m, true); });
    rb::Ball& parked = lay(true, entry(0));
    frame();
    // Subscribing after the start misses nothing, as no frame runs in between.
    track->OnClickStart(0);
    int arrivals = 0;
    track->ActionEndTrake().subscribe(this, "arrive", [&] { ++arrivals; });
    ASSERT_TRUE(runUntil([&] { return arrivals > 0; }));
    EXPECT_EQ(at(parked), entry(0));
    auto balls = engine.findAll<rb::Ball>();
    ASSERT_EQ(balls.size(), 2u);
    // Picks the ball that is not the parked one, so the order findAll returns does not matter.
    rb::Ball* copy = balls[0] == &parked ? balls[1] : balls[0];
    EXPECT_EQ(at(*copy), kOut);
    EXPECT_TRUE(copy->GetBool());
}

// ---- result track
const Vec3 kIn{0, 0, 0};
Vec3 exitAt(int k) {
    return {5, 0, 2.0f * float(k)};
}

TEST_F(AdderTracks, AResultTrackParksTheKthBallAtExitKUntilThePassReset) {
    rb::TrakePlusIn* track = nullptr;
    open([&](GameObject& m) {
        auto& go = trackObject(m, "TrakeSum", kIn);
        point(go, "In", kIn);
        for (int k = 0; k < 4; ++k) point(go, "Out" + std::to_string(k), exitAt(k));
        track = &go.addComponent<rb::TrakePlusIn>();
        track->lotDestroyBall = true;  // the track moves its balls with lot-removal off whatever this says
        auto& points = go.addComponent<rb::GetSetPoint>();
        points.GetTrakePoint();
        points.SetToTrake();
        points.AddColliderToInPoint();
        points.GetPlusInPoint4();
        points.SetToPlusIn();
    });
    ASSERT_EQ(track->outPoint4.size(), 4u);
    int arrivals = 0;
    track->ActionEndTrake().subscribe(this, "arrive", [&] { ++arrivals; });
    std::vector<rb::Ball*> parked;
    // One ball per column, a column reset after each, and a fifth that has no exit of its own.
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE("ball " + std::to_string(k));
        parked.push_back(&lay(k % 2 == 0, kIn));
        ASSERT_TRUE(runUntil([&] { return arrivals == k + 1; }));
        // The fifth ball, k = 4, gives min(4, 3) = 3 and ends at z = 6, on top of the fourth.
        EXPECT_EQ(at(*parked.back()), exitAt(std::min(k, 3)));
        columnReset();
        frame();
    }
    EXPECT_EQ(engine.findAll<rb::Ball>().size(), 5u) << "a column reset removed a parked ball";
    for (int k = 0; k < 4; ++k) EXPECT_EQ(at(*parked[std::size_t(k)]), exitAt(k));
    EXPECT_TRUE(log.containsSubstring("no exit for ball 5"));
    // The log counts balls from one, so k = 4 is reported as 5, and only once despite the column
    // reset that followed.
    EXPECT_EQ(log.count(eng::LogLevel::Error, track->displayString() + " 5"), 1);

    // Column resets alone left all five balls lying; after a pass reset they are gone. The
    // pointers in parked must not be used from here on.
    rb::ControlGame::ResetPass.raise();
    columnReset();
    frame();
    EXPECT_TRUE(engine.findAll<rb::Ball>().empty());
    EXPECT_EQ(track->lot, 0);
    rb::Ball& next = lay(true, kIn);
    // The arrival count runs on from the first five, while the track's lot is back at 0, so this
    // ball goes to exit 0.
    ASSERT_TRUE(runUntil([&] { return arrivals == 6; }));
    EXPECT_EQ(at(next), exitAt(0));
}

// ---- final-carry track
TEST_F(AdderTracks, TheFinalCarryTrackTakesItsBallOnlyAfterThePassEnds) {
    rb::TrakeMoveToScore* track = nullptr;
    const Vec3 from{0, 0, 0}, turn{0, 0, 6}, to{6, 0, 6};
    open([&](GameObject& m) {
        auto& go = trackObject(m, "TrakeFinalCarry", from);
        point(go, "In", from);
        point(go, "Turn0", turn);
        point(go, "Out", to);
        track = &go.addComponent<rb::TrakeMoveToScore>();
        track->lotDestroyBall = false;
        auto& points = go.addComponent<rb::GetSetPoint>();
        points.GetTrakePoint();
        points.SetToTrake();
        points.AddColliderToInPoint();
    });
    int arrivals = 0;
    track->ActionEndTrake().subscribe(this, "arrive", [&] { ++arrivals; });
    rb::Ball& carry = lay(true, from);
    // Neither waiting on the entry nor a column reset may open the track, so both are tried before
    // the pass end.
    frames(10);
    columnReset();
    frames(10);
    EXPECT_EQ(at(carry), from) << "taken before the pass ended";
    EXPECT_FALSE(track->colli->enabled());

    rb::ControlGame::PassEnd.raise();
    ASSERT_TRUE(runUntil([&] { return arrivals > 0; }));
    EXPECT_EQ(at(carry), to);
    EXPECT_FALSE(track->colli->enabled());
    // Its ball survives a column reset; a column reset closes the track again after a second pass end.
    rb::ControlGame::PassEnd.raise();
    EXPECT_TRUE(track->colli->enabled());
    columnReset();
    EXPECT_FALSE(track->colli->enabled());
    // Gives a removal requested by the reset a frame to take effect before the ball is checked.
    frame();
    EXPECT_FALSE(carry.isDestroyed());
}

}  // namespace
