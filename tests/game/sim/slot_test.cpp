// [GetScoreBit] the result slot: reports while armed, silent while disarmed, a resting ball when armed.
#include <memory>

#include "eng/physics/collider.h"
#include "eng/physics/rigidbody.h"
#include "sim/GetScoreBit.h"
#include "sim_fixture.h"

namespace {

using eng::Vec3;

// Fixture for one result slot at the origin, armed or not from the start, with a recorder on its
// BitAction. Each report carries the value of the ball that entered.
class Slot : public simtest::SimTest {
protected:
    rb::GetScoreBit* slot = nullptr;
    std::unique_ptr<rbtest::Recorder<bool>> reports;

    void openSlot(bool armed) {
        open([&](eng::GameObject& m) {
            slot = &rb::prefabs::makeResultSlot(m, {.at = {0, 0, 0}, .armed = armed});
        });
        reports = std::make_unique<rbtest::Recorder<bool>>(slot->BitAction);
    }
    void TearDown() override {
        reports.reset();
        SimTest::TearDown();
    }
    // Six units at speed 1 take eight frames, so ten leave the ball at rest on the slot. On the
    // way it steps past to x = 2 and is put back on 0, which still has to count as one entry.
    void rollIn(rb::Ball& b) {
        b.BallMoveStart({{-6, 0, 0}, {0, 0, 0}}, 1, false);
        frames(10);
    }
};

TEST_F(Slot, AnArmedSlotReportsEachEntryOnce) {
    openSlot(true);
    auto& white = lay(true, {-6, 0, 0});
    rollIn(white);
    ASSERT_EQ(reports->count(), 1u);
    EXPECT_TRUE(std::get<0>(reports->calls[0]));
    EXPECT_TRUE(slot->vilue);

    // Leaving and coming back is another entry; a second ball is another report.
    white.BallMoveStart({{0, 0, 0}, {0, 0, 6}, {0, 0, 0}}, 1, false);
    // The way out and back ends on frame 15, so the ball rests on the slot again before the black
    // one is laid.
    frames(20);
    auto& black = lay(false, {-6, 0, 0});
    rollIn(black);
    ASSERT_EQ(reports->count(), 3u);
    EXPECT_FALSE(std::get<0>(reports->calls[2]));
    EXPECT_FALSE(slot->vilue);
}

TEST_F(Slot, ADisarmedSlotIsSilentAndArmingItAroundARestingBallReportsThatBall) {
    openSlot(false);
    auto& b = lay(true, {-6, 0, 0});
    rollIn(b);
    EXPECT_EQ(reports->count(), 0u);
    // The value is not recorded either: a white ball came in and vilue is still false.
    EXPECT_FALSE(slot->vilue);

    slot->SetCollider(true);
    frame();
    EXPECT_EQ(reports->count(), 1u);
    // No frame runs between the two calls, yet the ball already inside is reported again. The
    // three idle frames further down show that resting there adds nothing more.
    slot->SetCollider(false);
    slot->SetCollider(true);
    frame();
    EXPECT_EQ(reports->count(), 2u);  // every arming is a fresh volume
    frames(3);
    EXPECT_EQ(reports->count(), 2u);
}

TEST_F(Slot, AGoneSlotSaysThisIsNullAndOnlyBallsAreReported) {
    openSlot(true);
    // Something that is not a ball passes through: a body without IBall.
    auto& stone = engine.createObject("Stone");
    stone.transform().setPosition({-3, 0, 0});
    stone.addComponent<eng::Rigidbody>();
    stone.addComponent<eng::SphereCollider>(Vec3(0), 0.3f);
    // Lets the stone settle outside the slot first, so that the move below is a real entry.
    frame();
    stone.transform().translate({3, 0, 0});
    frame();
    EXPECT_EQ(reports->count(), 0u);

    eng::Ref<rb::GetScoreBit> held(slot);
    reports.reset();
    slot->gameObject().destroy();
    frame();
    log.clear();
    // The static form takes a Ref, so it can be called after the slot is gone. It logs a warning
    // where a member call would use a dead object.
    rb::GetScoreBit::SetCollider(held, true);
    EXPECT_EQ(log.count(eng::LogLevel::Warning, "This is Null."), 1);
}

}  // namespace
