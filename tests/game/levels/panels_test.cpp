// [Levels][BitByte][InputBtuTow] The bit panel base: tiles from the children, a bit on a tile, buttons and
// shadows switched together, bits read as a number; and the two-button input panel.
#include <gtest/gtest.h>

#include "level_fixture.h"
#include "levels/BitByte.h"

namespace {

using eng::Color;

// Opens the protected services of the base to the test.
class ProbePanel : public rb::BitByte {
    RB_COMPONENT(ProbePanel)
public:
    using BitByte::BoolToByte;
    using BitByte::ButtonInteractable;
    using BitByte::TextAndImageShow;
};

// The panel's three children cover the cases of a tile: 0 has neither image nor text, 1 has both,
// 2 has an image only. No frame is run, so the tests rest on the set-up alone.
class BitByteTest : public leveltest::LevelTest {
protected:
    ProbePanel* panel = nullptr;
    eng::Image* tile1 = nullptr;
    eng::Text* text1 = nullptr;
    eng::Image* bare = nullptr;  // tile 2: an image without a text
    void SetUp() override {
        scene([&](eng::Scene& s) {
            auto& c = leveltest::canvas(s);
            auto& p = leveltest::rect(c, "Panel", {0, 0}, {800, 200});
            panel = &p.addComponent<ProbePanel>();
            leveltest::rect(p, "Spacer", {-300, 0});  // no image, no text
            tile1 = &leveltest::tile(p, "Tile1", {-100, 0});
            // The text may lie deeper than the tile's own object.
            auto& holder = tile1->gameObject().createChild("Holder");
            text1 = &leveltest::label(holder, "?");
            bare = &leveltest::tile(p, "Bare", {100, 0});
            // The set-up collects the tiles from the children, so it runs after all three are in
            // place.
            p.editorSetupAll();
        });
    }
};

TEST_F(BitByteTest, TheSetUpTakesOneTileEntryPerDirectChild) {
    ASSERT_EQ(panel->btuImages.size(), 3u);
    ASSERT_EQ(panel->btuTexts.size(), 3u);
    // A child without an image or text still takes up a null entry. This keeps the index equal to
    // the child's position in both lists; if the spacer were skipped, Tile1 would move to index 0.
    EXPECT_FALSE(panel->btuImages[0]);
    EXPECT_FALSE(panel->btuTexts[0]);
    EXPECT_EQ(panel->btuImages[1].get(), tile1);
    // The text is found two levels down, under Tile1 and Holder, yet it is filed under the direct
    // child it belongs to.
    EXPECT_EQ(panel->btuTexts[1].get(), text1);
    EXPECT_EQ(panel->btuImages[2].get(), bare);
    EXPECT_FALSE(panel->btuTexts[2]);
    EXPECT_EQ(panel->black, Color::black());
    EXPECT_EQ(panel->white, Color::white());
}

TEST_F(BitByteTest, ABitShowsOnItsTileInThePanelsColours) {
    panel->TextAndImageShow(1, true);
    // A set bit gives a white tile with a black "1" and a clear bit the reverse, so the digit
    // stands out from its tile either way.
    EXPECT_EQ(tile1->color, Color::white());
    EXPECT_EQ(text1->text, "1");
    EXPECT_EQ(text1->color, Color::black());
    panel->TextAndImageShow(1, false);
    EXPECT_EQ(tile1->color, Color::black());
    EXPECT_EQ(text1->text, "0");
    EXPECT_EQ(text1->color, Color::white());

    // The colours are the panel's own.
    const Color ink{0.1f, 0.2f, 0.3f, 1}, paper{0.9f, 0.8f, 0.7f, 1};
    // Two colours that are neither black nor white, to tell the panel's fields from fixed
    // constants.
    panel->black = ink;
    panel->white = paper;
    panel->TextAndImageShow(1, true);
    EXPECT_EQ(tile1->color, paper);
    EXPECT_EQ(text1->color, ink);

    // A tile without a text only changes colour; a tile with neither is left as it is.
    panel->TextAndImageShow(2, true);
    EXPECT_EQ(bare->color, paper);
    // Index 0 exists but both its entries are null. That is a valid tile with nothing to draw, so
    // unlike an index out of range it logs nothing.
    panel->TextAndImageShow(0, true);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(BitByteTest, ATileThatDoesNotExistIsReportedNotTouched) {
    // With three tiles the valid indexes are 0 to 2, so 3 is the first one past the end and -1 the
    // first one below.
    panel->TextAndImageShow(3, true);
    panel->TextAndImageShow(-1, true);
    EXPECT_EQ(log.count(eng::LogLevel::Error, "Panel (ProbePanel): no tile 3"), 1);
    EXPECT_EQ(log.count(eng::LogLevel::Error, "Panel (ProbePanel): no tile -1"), 1);
}

TEST_F(BitByteTest, ButtonsAndShadowsSwitchTogether) {
    eng::Button* b1 = nullptr;
    eng::Button* b2 = nullptr;
    // A second scene with its own panel. The tile pointers from SetUp do not belong to it and are
    // not used here.
    scene([&](eng::Scene& s) {
        auto& c = leveltest::canvas(s);
        panel = &c.addComponent<ProbePanel>();
        b1 = &leveltest::button(c, "B1", {-200, 0});
        b2 = &leveltest::button(c, "B2", {200, 0});
    });
    auto* s1 = b1->gameObject().getComponent<eng::Shadow>();
    auto* s2 = b2->gameObject().getComponent<eng::Shadow>();
    // The method works only on the lists it is given: a button does not bring its shadow along, so
    // s2 stays on although b2 is switched off.
    panel->ButtonInteractable({b1, b2}, {s1}, false);
    EXPECT_FALSE(b1->interactable);
    EXPECT_FALSE(b2->interactable);
    EXPECT_FALSE(s1->enabled());
    EXPECT_TRUE(s2->enabled());  // not in the list
    panel->ButtonInteractable({b1, b2}, {s1, s2}, true);
    EXPECT_TRUE(b1->interactable && b2->interactable && s1->enabled() && s2->enabled());
    panel->ButtonInteractable({}, {}, false);  // nothing to switch
    EXPECT_TRUE(b1->interactable);
}

// A static function of the class is under test, so neither scene nor fixture is needed.
TEST(BitByteNumbers, ElementZeroIsTheLeastSignificantBit) {
    struct Case {
        std::vector<bool> bits;
        int value;
    };
    // Element i counts 2 to the power i: {1,0,1,1} is 1 + 4 + 8 = 13, and eight set bits give 255.
    // The eight bits use parentheses, as braces would be read as a list of elements, not as a
    // count and a value.
    for (const Case& c : {Case{{true}, 1}, Case{{false, true}, 2}, Case{{true, false, true, true}, 13},
                          Case{std::vector<bool>(8, true), 255}, Case{{false, false, false}, 0}})
        EXPECT_EQ(ProbePanel::BoolToByte(c.bits), c.value) << c.bits.size();
}

class InputBtuTowTest : public leveltest::LevelTest {
protected:
    rb::InputBtuTow* panel = nullptr;
    void SetUp() override {
        scene([&](eng::Scene& s) {
            auto& c = leveltest::canvas(s);
            auto& p = leveltest::rect(c, "TwoInputs", {0, 0}, {800, 300});
            panel = &p.addComponent<rb::InputBtuTow>();
            panel->A_Btu = &leveltest::button(p, "A", {-200, 0});
            panel->B_Btu = &leveltest::button(p, "B", {200, 0});
            // The shadows are gathered from the two buttons, since the panel switches them through
            // btuShadow together with the buttons.
            for (auto* b : {panel->A_Btu.get(), panel->B_Btu.get()})
                panel->btuShadow.emplace_back(b->gameObject().getComponent<eng::Shadow>());
            p.editorSetupAll();
        });
        frame();
    }
};

TEST_F(InputBtuTowTest, EachToggleReportsTheNewPairAndShowsNothing) {
    rbtest::Recorder<bool, bool> rec(panel->InputEvent);
    // Button A is the first child and carries an image, so it is tile 0.
    auto* tileA = panel->btuImages.at(0).get();
    const Color before = tileA->color;
    ASSERT_TRUE(press(panel->A_Btu));
    ASSERT_TRUE(press(panel->A_Btu));
    ASSERT_TRUE(press(panel->B_Btu));
    using P = std::tuple<bool, bool>;
    // The event carries the pair after the flip. A on gives (1,0), A again gives (0,0), then B
    // gives (0,1): each press changes its own bit and leaves the other.
    EXPECT_EQ(rec.calls, (std::vector<P>{{true, false}, {false, false}, {false, true}}));
    EXPECT_EQ(tileA->color, before);
}

TEST_F(InputBtuTowTest, WithoutASubscriberAPressOnlyFlipsTheBit) {
    // No recorder is attached here, so the press has to work with an event that nobody listens to.
    ASSERT_TRUE(press(panel->B_Btu));
    EXPECT_FALSE(panel->a);
    EXPECT_TRUE(panel->b);
}

TEST_F(InputBtuTowTest, SwitchingOffStopsPressesAndShadows) {
    panel->ButtonInteractable(false);
    // press() reports failure when the tap would not reach the button, which is what a
    // switched-off button should give.
    EXPECT_FALSE(press(panel->A_Btu));
    for (auto& s : panel->btuShadow) EXPECT_FALSE(s->enabled());
    panel->ButtonInteractable(true);
    EXPECT_TRUE(press(panel->A_Btu));
    // One press has counted. Had the blocked one flipped the bit too, a would be back at false.
    EXPECT_TRUE(panel->a);
}

}  // namespace
