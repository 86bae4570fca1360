// [Tools][SliderToTop] a bit shown on an image and a label; a panel docked to its parent's edge.
#include <gtest/gtest.h>

#include "eng/ui/ui.h"
#include "shell/SliderToTop.h"
#include "shell/Tools.h"
#include "test_support.h"

namespace {

using eng::Color;

// Checks two small display helpers against live UI objects. The first half calls TextAndImageShow
// directly and reads back the colours and text. The second half opens a canvas with a frame and a
// panel, lets one frame run so that SliderToTop docks the panel, and compares its rectangle with
// the parent's.
class BitDisplayTest : public rbtest::EngineTest {
protected:
    eng::Image* image = nullptr;
    eng::Text* label = nullptr;
    void SetUp() override {
        scene([&](eng::Scene& s) {
            auto& tile = s.createObject("Tile");
            image = &tile.addComponent<eng::Image>();
            label = &tile.createChild("Label").addComponent<eng::Text>();
        });
        // Grey and a question mark are values the helper does not set here, so an untouched image
        // or label can be told from an updated one.
        image->color = Color{0.5f, 0.5f, 0.5f, 1};
        label->text = "?";
        label->color = Color{0.5f, 0.5f, 0.5f, 1};
    }
};

TEST_F(BitDisplayTest, ValueColoursTheImageAndTheLabelTheOtherWay) {
    struct Case {
        bool value;
        Color face, ink;
        const char* digit;
    };
    // Ink is always the opposite of the face, which keeps the digit readable: white with a black
    // 1, black with a white 0.
    for (const Case& c : {Case{true, Color::white(), Color::black(), "1"},
                          Case{false, Color::black(), Color::white(), "0"}}) {
        rb::Tools::TextAndImageShow(image, c.value, label);
        EXPECT_EQ(image->color, c.face) << c.value;
        EXPECT_EQ(label->color, c.ink) << c.value;
        EXPECT_EQ(label->text, c.digit);
    }
}

TEST_F(BitDisplayTest, AGivenTextReplacesTheDigitAndKeepsItsColour) {
    rb::Tools::TextAndImageShow(image, true, label, "进位");
    EXPECT_EQ(label->text, "进位");
    EXPECT_EQ(label->color, Color::black());
}

TEST_F(BitDisplayTest, WithoutALabelOnlyTheImageChanges) {
    rb::Tools::TextAndImageShow(image, false, nullptr, "ignored");
    EXPECT_EQ(image->color, Color::black());
    // The given text has nowhere to go without a label, so the old one stays.
    EXPECT_EQ(label->text, "?");
    rb::Tools::TextAndImageShow(nullptr, true, label);  // nothing to colour: the label still shows the bit
    EXPECT_EQ(label->text, "1");
}

class SliderToTopTest : public rbtest::EngineTest {
protected:
    eng::RectTransform* parent = nullptr;
    eng::RectTransform* panel = nullptr;
    void open(bool left) {
        scene([&, left](eng::Scene& s) {
            auto& canvas = s.createObject("Canvas");
            canvas.addComponent<eng::Canvas>();
            auto& frameObj = canvas.createChild("Frame");
            parent = &frameObj.addComponent<eng::RectTransform>();
            parent->sizeDelta = {1000, 600};
            auto& panelObj = frameObj.createChild("Panel");
            panel = &panelObj.addComponent<eng::RectTransform>();
            // Size differs from the parent's on both axes, so stretching the panel to fit would be
            // noticed.
            panel->sizeDelta = {300, 120};
            panelObj.addComponent<rb::SliderToTop>().left = left;
        });
    }
};

TEST_F(SliderToTopTest, DocksToTheTopOrTheLeftEdgeKeepingItsSize) {
    open(false);
    // Read before the frame that docks, as the reference for the axis that must not move.
    eng::Rect before = panel->canvasRect();
    frame();
    eng::Rect r = panel->canvasRect();
    EXPECT_NEAR(r.max.y, parent->canvasRect().max.y, 1e-3f);
    // Moving the top edge alone would also meet the parent's edge but change the height, so the
    // size is checked too.
    EXPECT_NEAR(r.height(), 120, 1e-3f);
    EXPECT_NEAR(r.min.x, before.min.x, 1e-3f) << "docking to the top leaves x alone";

    // Builds a new scene and resets parent and panel, so the reference rectangle has to be read
    // again.
    open(true);
    before = panel->canvasRect();
    frame();
    r = panel->canvasRect();
    EXPECT_NEAR(r.min.x, parent->canvasRect().min.x, 1e-3f);
    EXPECT_NEAR(r.width(), 300, 1e-3f);
    EXPECT_NEAR(r.min.y, before.min.y, 1e-3f);
}

TEST_F(SliderToTopTest, WithoutARectangleItWarnsAndDoesNothing) {
    eng::LogCapture log;
    // The object gets no RectTransform, and the warning must name both the object and the
    // component.
    scene([](eng::Scene& s) { s.createObject("Loose").addComponent<rb::SliderToTop>(); });
    frame();
    EXPECT_TRUE(log.contains("Loose (SliderToTop) has no rectangle to dock."));
}

}  // namespace
