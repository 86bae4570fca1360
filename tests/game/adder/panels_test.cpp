// [Adder][Panels] The level 9 panels in their scene, pressed through the real hit test: the input
// panels and the balls they recolour, the output view's cells, the play/pause panel's commands and
// looks, and the speed panel's clamps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adder_level.h"
#include "eng/announce.h"
#include "eng/physics/collider.h"
#include "eng/render.h"
#include "eng/ui/widgets.h"
#include "present/TextManager.h"
#include "sim/GetMaterial.h"

namespace {

using addertest::AdderLevel;

// Every helper here follows pointers that the scene's start-up fills in, so a test must call
// openLevel before using them.
class AdderPanels : public AdderLevel {
protected:
    rb::InputButton& a() { return *plus().inputButtonA; }
    rb::InputButton& b() { return *plus().inputButtonB; }
    rb::InstantiateBall& inst() { return *rb::ControlFull::Inst; }

    // On/off of images 0 and 1 of the play button, then of the pause button: "1010".
    std::string looks() {
        std::string s;
        // The list holds pointers so that the image lists are not copied. Play comes first, which
        // fixes the meaning of the four digits.
        for (auto* images : {&play().playImage, &play().pauseImage})
            for (std::size_t i = 0; i < 2; ++i) s += images->at(i)->enabled() ? '1' : '0';
        return s;
    }
    std::string digit() { return speedPanel().speedView->text; }
};

// Pressing the same bit twice must bring value, colour and digit back to where they were, with one
// OnClickInput for each press.
TEST_F(AdderPanels, AnInputPanelFlipsItsBitsAndShowsTheirValue) {
    openLevel();
    rbtest::Recorder<const std::vector<bool>&> raised(a().OnClickInput);
    ASSERT_TRUE(press(a().btus[0]));
    EXPECT_EQ(a().textValue->text, "1");
    EXPECT_EQ(a().btuImages[0]->color, a().white);
    EXPECT_EQ(a().btuTexts[0]->text, "1");
    ASSERT_TRUE(press(a().btus[0]));
    EXPECT_EQ(a().textValue->text, "0");
    EXPECT_EQ(a().btuImages[0]->color, a().black);
    EXPECT_EQ(a().btuTexts[0]->text, "0");
    EXPECT_EQ(raised.count(), 2u);

    // Bits 0 and 3 give 1 + 8 = 9; panel A must stay at 0, as the two panels keep separate bits.
    ASSERT_TRUE(press(b().btus[0]));
    ASSERT_TRUE(press(b().btus[3]));
    EXPECT_EQ(b().textValue->text, "9");
    EXPECT_EQ(a().textValue->text, "0");
}

TEST_F(AdderPanels, TheInputBallsStandReadyAndFollowThePanels) {
    openLevel();
    // Four A balls, four B balls, the carry-in of column 0, and a disc under each A and B ball.
    EXPECT_EQ(ballCount(), 17);
    // The loop below indexes these lists, so a wrong size ends the test here.
    ASSERT_EQ(inst().ballA.size(), 4u);
    ASSERT_EQ(inst().ballB_BasePlane.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(inst().ballA[i]->transform().position(), inst().outPoint4A[i]->transform().position());
        EXPECT_EQ(inst().ballB[i]->transform().position(), inst().outPoint4B[i]->transform().position());
        const rb::Ball& disc = *inst().ballA_BasePlane[i];
        // A disc is a Ball too, which is why it counts among the 17. It lies one unit under its
        // ball, flattened, with its collider off so that it takes no part in contacts.
        EXPECT_EQ(disc.transform().position(),
                  inst().outPoint4A[i]->transform().position() - eng::Vec3(0, 1, 0));
        EXPECT_EQ(disc.transform().localScale(), eng::Vec3(0.8f, 0.1f, 0.8f));
        EXPECT_FALSE(disc.gameObject().getComponent<eng::Collider>()->enabled());
        EXPECT_FALSE(inst().ballA[i]->GetBool());
    }
    int carries = 0;
    // The carry-in ball is found by its place, and the count also catches a second ball lying on
    // the same point.
    for (const rb::Ball* ball : engine.findAll<rb::Ball>())
        if (ball->transform().position() == inst().outPoint4CI[0]->transform().position()) ++carries;
    EXPECT_EQ(carries, 1);

    // Clears the start-up lines, so the match below can only come from the presses.
    log.clear();
    ASSERT_TRUE(press(a().btus[0]));
    ASSERT_TRUE(press(a().btus[3]));
    // Value 9 reads the same from either end, so this line does not pin down the order in which
    // the bits are printed.
    EXPECT_TRUE(log.contains("A  1 0 0 1"));
    const rb::GetMaterial& mats = *rb::MatManager::Mat;
    for (std::size_t i = 0; i < 4; ++i) {
        const bool v = i == 0 || i == 3;
        EXPECT_EQ(inst().ballA[i]->GetBool(), v) << "ball " << i;
        // Materials are compared with the very ones GetMat hands out, so value and look are
        // checked apart from each other.
        EXPECT_EQ(inst().ballA[i]->meshRend->material, mats.GetMat(v));
        EXPECT_EQ(inst().ballA_BasePlane[i]->gameObject().getComponent<eng::MeshRenderer>()->material,
                  mats.GetMatPlane(v));
        EXPECT_FALSE(inst().ballB[i]->GetBool());
    }
}

TEST_F(AdderPanels, TheOutputViewShowsTheCellsUpToTheBitReadLast) {
    openLevel();
    rb::OutputView& view = output();
    ASSERT_EQ(view.btuImages.size(), 5u);
    for (const auto& cell : view.btuImages) EXPECT_FALSE(cell->enabled()) << "cells show before a pass";
    // Despite its name the call also switches cells on: all five were off, and afterwards cells 0
    // and 1 show while 2 to 4 stay off.
    view.EnabledFalse(1);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(view.btuImages[i]->enabled(), i <= 1) << "cell " << i;
        EXPECT_EQ(view.btuTexts[i]->enabled(), i <= 1) << "cell " << i;
    }
    // Called directly, without a pass. The lowest bit comes first: 0 + 2 + 4 + 8 + 16 = 30, and
    // lot 4 brings up all five cells.
    view.ScoreAction(4, {false, true, true, true, true});
    EXPECT_EQ(shown(), "30");
    EXPECT_TRUE(log.contains("30"));
    for (const auto& cell : view.btuImages) EXPECT_TRUE(cell->enabled());
}

// What a screen reader is given: the sum once it stands whole, and each input tile by its row, place
// and bit.
TEST_F(AdderPanels, TheWholeSumIsSaidAndEachBitTileSaysItsPlaceAndBit) {
    openLevel();
    std::vector<std::string> said;
    eng::setAnnounceHook([&](const std::string& s) { said.push_back(s); });
    output().ScoreAction(3, {false, true, true, true, false});
    output().ScoreAction(4, {false, true, true, true, true});
    eng::setAnnounceHook(nullptr);
    EXPECT_EQ(said, std::vector<std::string>{"A + B = 30"});

    ASSERT_TRUE(press(a().btus[3]));
    EXPECT_EQ(a().btus[3]->accessibleName, "A 的 8 位，1");
    EXPECT_EQ(b().btus[0]->accessibleName, "B 的 1 位，0");
}

// Another language chosen in the level: the tiles and the speed buttons are named in it at once, each
// tile still with the bit it shows, not only at their next change.
TEST_F(AdderPanels, TheTilesAndSpeedButtonsAreRenamedTheMomentTheLanguageChanges) {
    openLevel();
    ASSERT_TRUE(press(a().btus[3]));
    ASSERT_TRUE(press(plus().plusBtu));
    EXPECT_EQ(speedPanel().addBtu->accessibleName, "速度 2：增大");
    rb::TextManager::SwitchLanguage(rb::Language::English);
    EXPECT_EQ(a().btus[3]->accessibleName, "A, the 8s place, 1");
    EXPECT_EQ(a().btus[2]->accessibleName, "A, the 4s place, 0");
    EXPECT_EQ(speedPanel().subBtu->accessibleName, "Speed 2: less");
    EXPECT_EQ(speedPanel().addBtu->accessibleName, "Speed 2: more");
    rb::TextManager::SwitchLanguage(rb::Language::Chinese);
    EXPECT_EQ(a().btus[3]->accessibleName, "A 的 8 位，1");
    EXPECT_EQ(speedPanel().subBtu->accessibleName, "速度 2：减小");
}

TEST_F(AdderPanels, ThePlayPanelSwitchesPlayTurboAndPauseAndShowsWhatItOffers) {
    openLevel();
    // Hidden and inert until the start button.
    EXPECT_EQ(looks(), "0000");
    EXPECT_FALSE(whyNot(play().playBtu).empty());
    rbtest::Recorder<> all(play().AllAction), back(play().PlayAction), pause(play().PauseAction);

    ASSERT_TRUE(press(plus().plusBtu));
    EXPECT_EQ(looks(), "1010");
    // The play button depends on the state: from play it goes to turbo and raises AllAction, from
    // turbo or pause it goes back to play and raises PlayAction.
    ASSERT_TRUE(press(play().playBtu));
    EXPECT_EQ(play().state, rb::State::turbo);
    EXPECT_EQ(looks(), "0110");
    ASSERT_TRUE(press(play().playBtu));
    EXPECT_EQ(play().state, rb::State::play);
    EXPECT_EQ(looks(), "1010");
    EXPECT_EQ(all.count(), 1u);
    EXPECT_EQ(back.count(), 1u);

    // The first press pauses; the other two keep the state but still raise PauseAction, which is
    // what single steps rely on.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(press(play().pauseBtu));
    EXPECT_EQ(pause.count(), 3u);
    EXPECT_EQ(play().state, rb::State::pause);
    // The sequencer keeps a state of its own, which has to follow the panel's.
    EXPECT_EQ(steps().state, rb::State::pause);
    EXPECT_EQ(looks(), "0101");
    ASSERT_TRUE(press(play().playBtu));
    EXPECT_EQ(back.count(), 2u);
    EXPECT_EQ(steps().state, rb::State::play);

    // The pass end hides the panel; its buttons do not react until the next start.
    rb::ControlGame::PassEnd.raise();
    EXPECT_EQ(looks(), "0000");
    EXPECT_FALSE(whyNot(play().playBtu).empty());
    // The press is refused by the hit test, so the pause count stays at 3.
    EXPECT_FALSE(press(play().pauseBtu));
    EXPECT_EQ(pause.count(), 3u);
    // The start button is off after a start, so the reset has to come before the next one. The new
    // run begins in play whatever went before.
    ASSERT_TRUE(press(plus().resetBtu));
    ASSERT_TRUE(press(plus().plusBtu));
    EXPECT_EQ(play().state, rb::State::play);
    EXPECT_EQ(looks(), "1010");
}

TEST_F(AdderPanels, TheSpeedPanelStepsTheSpeedWithinOneToFour) {
    openLevel();
    EXPECT_EQ(speed(), 2) << "the adder starts at speed 2";
    EXPECT_FALSE(speedPanel().subImage->enabled());
    EXPECT_FALSE(speedPanel().speedView->enabled());
    ASSERT_TRUE(press(plus().plusBtu));  // the start re-reads the speed
    EXPECT_TRUE(speedPanel().speedView->enabled());
    EXPECT_EQ(digit(), "2");
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(press(speedPanel().addBtu));
        seen.push_back(digit());
    }
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(press(speedPanel().subBtu));
        seen.push_back(digit());
    }
    // From 2, three ups give 3, 4, 4 and four downs give 3, 2, 1, 1: a press at either end is
    // accepted but changes nothing.
    EXPECT_EQ(seen, (std::vector<std::string>{"3", "4", "4", "3", "2", "1", "1"}));
    EXPECT_EQ(speed(), 1);

    // Without a speed function the buttons show the last speed again.
    speedPanel().SetSpeed = nullptr;
    // The press is still accepted; with nothing to call, the panel falls back on the 1 it showed
    // last.
    ASSERT_TRUE(press(speedPanel().addBtu));
    EXPECT_EQ(digit(), "1");
    EXPECT_EQ(speed(), 1);
}

TEST_F(AdderPanels, TheSpeedPanelShowsAStoredSpeedPulledIntoRange) {
    openLevel();
    struct Case {
        int stored;
        const char* shows;
    };
    for (Case c : {Case{0, "1"}, Case{7, "4"}, Case{3, "3"}}) {
        // The speed is written behind the panel's back, so the correction has to come from the
        // start press: 0 becomes 1, 7 becomes 4, and 3 stays.
        rb::MatManager::Set->speed = c.stored;
        ASSERT_TRUE(press(plus().plusBtu));
        EXPECT_EQ(digit(), c.shows) << "stored " << c.stored;
        EXPECT_EQ(rb::MatManager::Set->speed, std::stoi(c.shows)) << "the corrected value is kept";
        // Makes the start button pressable again for the next case.
        ASSERT_TRUE(press(plus().resetBtu));
    }
}

}  // namespace
