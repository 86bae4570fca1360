// [GetSetPoint][prefabs] the level-editor operations and the machine prefabs they build.
#include <memory>

#include "eng/physics/collider.h"
#include "sim/GetScoreBit.h"
#include "sim/GetSetPoint.h"
#include "sim/LinePower.h"
#include "sim/TrakeMove.h"
#include "sim_fixture.h"

namespace {

using eng::Vec3;
using rb::GetSetPoint;
using simtest::pos;

class Prefab : public simtest::SimTest {};

// Adds a named child at a world position, whatever the parent's own position. The name is what
// GetSetPoint sorts the children by.
eng::GameObject& child(eng::GameObject& parent, const char* name, Vec3 world) {
    auto& c = parent.createChild(name);
    c.transform().setPosition(world);
    return c;
}

// The editor steps build on one another: GetTrakePoint fills trakePoint from the child names,
// SetToTrake copies that to the track, and the collider calls add volumes to the object itself.
// Rail matches no role and is left out of trakePoint, while the turn points keep the order of the
// children.
TEST_F(Prefab, GetSetPointReadsPointsByChildNameAndPutsVolumesOnThem) {
    GetSetPoint* points = nullptr;
    rb::TrakeMove* track = nullptr;
    open([&](eng::GameObject& m) {
        auto& go = m.createChild("Track");
        go.transform().setPosition({5, 0, 5});  // away from the origin: volumes must still sit on the points
        child(go, "In", {0, 0, 0});
        child(go, "Turn1", {0, 0, 3});
        child(go, "Out", {9, 0, 9});
        child(go, "Rail", {1, 1, 1});
        child(go, "Turn2", {3, 0, 3});
        child(go, "InLate", {1, 0, 0});  // a later entry overwrites the first
        track = &go.addComponent<rb::TrakeMove>();
        points = &go.addComponent<GetSetPoint>();
    });
    log.clear();
    points->GetTrakePoint();
    EXPECT_TRUE(log.contains("Set Point"));
    EXPECT_EQ(points->trakePoint.inPoint->name(), "InLate");
    EXPECT_EQ(points->trakePoint.outPoint->name(), "Out");
    ASSERT_EQ(points->trakePoint.turnPoint.size(), 2u);
    EXPECT_EQ(points->trakePoint.turnPoint[1]->name(), "Turn2");

    points->SetToTrake();
    EXPECT_EQ(track->inPoint.get(), points->trakePoint.inPoint.get());
    EXPECT_EQ(track->turnPoint.size(), 2u);

    points->AddColliderToInPoint();
    auto* sphere = points->gameObject().getComponent<eng::SphereCollider>();
    ASSERT_NE(sphere, nullptr);
    EXPECT_FLOAT_EQ(sphere->radius, GetSetPoint::kRadius);
    // The object stands at (5, 0, 5), so the volume needs an offset of (-4, 0, -5) to land on
    // InLate at (1, 0, 0).
    EXPECT_EQ(sphere->worldCenter(), Vec3(1, 0, 0));

    // Counted first, because the entry sphere is already there. The six new volumes match the six
    // children, and the third of them lies on Out, the third child.
    std::size_t before = points->gameObject().getComponents<eng::Collider>().size();
    points->SetLineCollider();
    auto all = points->gameObject().getComponents<eng::Collider>();
    ASSERT_EQ(all.size(), before + 6);
    EXPECT_EQ(all[before + 2]->worldCenter(), Vec3(9, 0, 9));

    EXPECT_EQ(points->GetChildAll("Turn").size(), 2u);
    points->GetPlusOutPoint4();
    points->GetPlusInPoint4();
    // Both In and InLate are kept here, whereas trakePoint.inPoint holds only the last match.
    EXPECT_EQ(points->plusPointInAll.size(), 2u);
    EXPECT_EQ(points->plusPointIn4.size(), 1u);
    points->AddColliderToOut4();
    EXPECT_EQ(points->gameObject().getComponents<eng::Collider>().size(), all.size() + 2);
}

TEST_F(Prefab, MachinePartsCarryTheTagsAndVolumesTheBallsLookFor) {
    rb::TrakeMove* track = nullptr;
    rb::prefabs::WiredGate gate;
    rb::GetScoreBit* slot = nullptr;
    open([&](eng::GameObject& m) {
        track = &rb::prefabs::makeTrack(m, {.in = {1, 0, 2}, .turns = {{1, 0, 6}}, .out = {4, 0, 6}});
        gate = rb::prefabs::makeWiredGate(m, {.kind = rb::Logic::OR, .origin = {20, 0, 0}});
        slot = &rb::prefabs::makeResultSlot(m, {.at = {0, 0, -9}});
    });
    EXPECT_EQ(track->gameObject().tag(), "Trake");
    ASSERT_TRUE(track->colli);
    EXPECT_EQ(track->colli->worldCenter(), Vec3(1, 0, 2));
    // One turn point plus the entry and the exit.
    EXPECT_EQ(track->pointAmount, 3);

    ASSERT_EQ(gate.wires.size(), 4u);  // power, two branches, lamp
    std::size_t touches = 0;
    for (auto* w : gate.wires) {
        EXPECT_EQ(w->gameObject().tag(), "Line");
        touches += w->colliders.size();
    }
    EXPECT_EQ(touches, 4u);  // two per lane
    EXPECT_TRUE(gate.lampWire->colliders.empty());
    // The lane is given in world space: the gate's origin (20, 0, 0) plus (-1.5, 0, -1.5).
    EXPECT_EQ(gate.laneA.from, Vec3(18.5f, 0, -1.5f));

    EXPECT_EQ(slot->colli->worldCenter(), Vec3(0, 0, -9));
    EXPECT_TRUE(slot->colli->inWorld());
    EXPECT_NE(slot->gameObject().getComponent<eng::MeshRenderer>(),
              nullptr);  // the plate a controller colours
}

// The same gate moved and turned a quarter turn still computes from its balls.
TEST_F(Prefab, AMovedAndTurnedGateStillWorks) {
    rb::prefabs::WiredGate g;
    rb::TrakeMove *a = nullptr, *b = nullptr;
    rb::GetScoreBit* slot = nullptr;
    open([&](eng::GameObject& m) {
        // The gate is built before the feed tracks, which take their entry points from its lanes.
        // Those already include the origin and the yaw.
        g = rb::prefabs::makeWiredGate(
            m, {.kind = rb::Logic::AND, .origin = {10, 0, 0}, .yaw = 90, .ballOut = {16, 0, 0}});
        a = &rb::prefabs::makeTrack(m, rb::prefabs::feedTrack(g.laneA, "A"));
        b = &rb::prefabs::makeTrack(m, rb::prefabs::feedTrack(g.laneB, "B"));
        // Runs from the gate's ball exit at (16, 0, 0) to the slot at (22, 0, 0). It moves at once
        // because nothing in this test opens its gate.
        rb::prefabs::makeTrack(m, {.in = {16, 0, 0}, .out = {22, 0, 0}, .moveNow = true});
        slot = &rb::prefabs::makeResultSlot(m, {.at = {22, 0, 0}});
    });
    rbtest::Recorder<bool> reports(slot->BitAction);
    lay(true, g.laneA.from);
    lay(true, g.laneB.from);
    // Both entries take their resting balls in this frame, so the two calls below start them
    // directly.
    frame();
    a->OnClickStart(true);
    b->OnClickStart(true);  // both at once: the second pass settles the order
    // Two white balls through AND give white, so the single report must carry true. A gate whose
    // volumes had not turned with it would leave the wait to run out after 400 frames.
    ASSERT_TRUE(runUntil([&] { return reports.count() == 1; }));
    EXPECT_TRUE(std::get<0>(reports.calls[0]));
}

}  // namespace
