// [UI][Layout] rectangles from anchors, canvas scaling at two screen sizes, scale about the pivot, docking.
#include <cctype>
#include <cmath>
#include <ostream>
#include <string>

#include "eng/ui/ui.h"
#include "test_support.h"

namespace {

using eng::GameObject;
using eng::Rect;
using eng::RectTransform;
using eng::Vec2;

constexpr float kEps = 1e-3f;

void expectRect(const Rect& r, Vec2 min, Vec2 max, const char* what) {
    EXPECT_NEAR(r.min.x, min.x, kEps) << what;
    EXPECT_NEAR(r.min.y, min.y, kEps) << what;
    EXPECT_NEAR(r.max.x, max.x, kEps) << what;
    EXPECT_NEAR(r.max.y, max.y, kEps) << what;
}

RectTransform& rectOn(GameObject& go, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 pos, Vec2 size) {
    auto& rt = go.addComponent<RectTransform>();
    rt.anchorMin = anchorMin;
    rt.anchorMax = anchorMax;
    rt.pivot = pivot;
    rt.sizeDelta = size;
    rt.setAnchoredPosition(pos);
    return rt;
}

class Layout : public rbtest::EngineTest {
protected:
    RectTransform* panel = nullptr;   // 400 x 200, 10 in from the right and 20 down from the top
    RectTransform* inner = nullptr;   // fills the panel less 10 on every side
    RectTransform* button = nullptr;  // 100 x 50 centred in the inner area

    void SetUp() override {
        scene([this](eng::Scene& s) {
            auto& root = s.createObject("Canvas");
            root.addComponent<eng::Canvas>();
            root.addComponent<RectTransform>();
            auto& p = root.createChild("Panel");
            panel = &rectOn(p, {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {400, 200});
            auto& in = p.createChild("Inner");
            inner = &rectOn(in, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20});
            auto& b = in.createChild("Button");
            button = &rectOn(b, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50});
        });
    }
};

TEST_F(Layout, AnchorsPlaceRectanglesInCanvasUnitsAndScreenPixelsAtTwoScreenSizes) {
    // The reference screen draws 1:1; a screen twice as large draws the same layout at twice the size.
    for (float k : {1.0f, 2.0f}) {
        engine.setScreenSize({1920 * k, 1080 * k});
        auto* canvas = panel->canvas();
        ASSERT_NE(canvas, nullptr);
        EXPECT_FLOAT_EQ(canvas->scaleFactor(), k);
        expectRect(canvas->rect(), {0, 0}, {1920, 1080}, "canvas");
        expectRect(panel->canvasRect(), {1510, 860}, {1910, 1060}, "panel");
        expectRect(inner->canvasRect(), {1520, 870}, {1900, 1050}, "inner");
        expectRect(button->canvasRect(), {1660, 935}, {1760, 985}, "button");
        // Screen pixels: origin top left, y down.
        expectRect(panel->screenRect(), Vec2{1510, 20} * k, Vec2{1910, 220} * k, "panel on screen");
        expectRect(button->screenRect(), Vec2{1660, 95} * k, Vec2{1760, 145} * k, "button on screen");
    }
}

TEST_F(Layout, AReservedTopStripMovesTheLayoutBelowItExceptOnACanvasOverIt) {
    engine.setScreenSize({1920, 1080});
    eng::UISystem::setReservedTop(100);
    auto* canvas = panel->canvas();
    // The canvas lays out in 1920 x 980 pixels: scaled by the height ratio (it is the smaller one), the
    // top-right panel sits 20 units below the strip, not below the screen's edge.
    const float f = 980.0f / 1080.0f;
    EXPECT_NEAR(canvas->scaleFactor(), f, kEps);
    expectRect(canvas->rect(), {0, 0}, Vec2{1920, 980} / f, "canvas");
    EXPECT_NEAR(panel->screenRect().min.y, 100 + 20 * f, kEps);
    EXPECT_NEAR(panel->screenRect().max.x, 1920 - 10 * f, kEps);
    // The canvas that fills the strip keeps the whole screen.
    canvas->overReservedTop = true;
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1);
    expectRect(panel->screenRect(), {1510, 20}, {1910, 220}, "panel over the strip");
    canvas->overReservedTop = false;
    eng::UISystem::setReservedTop(0);
    expectRect(panel->screenRect(), {1510, 20}, {1910, 220}, "panel without a strip");
}

TEST_F(Layout, OtherAspectScalesByTheSmallerRatioSoTheReferenceFitsWhole) {
    engine.setScreenSize({1280, 1024});
    auto* canvas = panel->canvas();
    // Narrower than the reference: the width ratio rules, the canvas is 1920 units wide and taller.
    float f = 1280.0f / 1920.0f;
    EXPECT_NEAR(canvas->scaleFactor(), f, 1e-5f);
    Vec2 size{1280 / f, 1024 / f};
    expectRect(canvas->rect(), {0, 0}, size, "canvas covers the screen");
    EXPECT_NEAR(size.x, 1920, 0.01f);
    EXPECT_GE(size.y, 1080);
    // Docked to the top-right corner whatever the aspect, and scaled by the same factor on both axes.
    expectRect(panel->canvasRect(), size - Vec2{410, 220}, size - Vec2{10, 20}, "panel");
    Rect px = panel->screenRect();
    EXPECT_NEAR(px.max.x, 1280 - 10 * f, kEps);
    EXPECT_NEAR(px.min.y, 20 * f, kEps);
    EXPECT_NEAR(px.width(), 400 * f, kEps);
    EXPECT_NEAR(px.height(), 200 * f, kEps);
    EXPECT_NEAR(canvas->screenToCanvas(canvas->canvasToScreen({123, 456})).y, 456, kEps);
}

TEST_F(Layout, LocalScaleScalesAboutThePivotAndCarriesToChildren) {
    button->transform().setLocalScale({1.5f, 1.5f, 1});
    expectRect(button->canvasRect(), {1635, 922.5f}, {1785, 997.5f}, "button grows about its centre");
    expectRect(button->layoutRect(), {1660, 935}, {1760, 985}, "layout is before scale");

    // The panel's pivot is its top-right corner: halving it pulls everything towards that corner.
    button->transform().setLocalScale({1, 1, 1});
    panel->transform().setLocalScale({0.5f, 0.5f, 1});
    expectRect(panel->canvasRect(), {1710, 960}, {1910, 1060}, "panel");
    expectRect(button->canvasRect(), {1785, 997.5f}, {1835, 1022.5f}, "child follows the parent's scale");

    panel->transform().setLocalScale({0, 0, 1});
    EXPECT_EQ(button->screenRect().width(), 0.0f);
    EXPECT_FALSE(button->screenRect().contains(button->screenRect().center()));
}

TEST_F(Layout, AButtonGrowsByTheTextSizeAboutItsCentreNoFurtherThanItsLimit) {
    button->gameObject().addComponent<eng::Button>();
    eng::UISystem::setTextScale(1.25f);
    expectRect(button->canvasRect(), {1647.5f, 928.75f}, {1772.5f, 991.25f}, "grown by the text size");
    button->textGrowLimit = 1.1f;
    expectRect(button->canvasRect(), {1655, 932.5f}, {1765, 987.5f}, "grown by its limit");
    button->textGrowLimit = 2;
    expectRect(button->canvasRect(), {1647.5f, 928.75f}, {1772.5f, 991.25f}, "a limit over the text size");
    eng::UISystem::setTextScale(1);
    expectRect(button->canvasRect(), {1660, 935}, {1760, 985}, "normal text");
}

// A screen laid out anew at the large text size: the panel takes its other size and place the moment
// the size is chosen, what is inside follows it, and the normal size leaves both alone.
TEST_F(Layout, TheLargeTextSizeGivesAWidgetItsOtherSizeAndPlace) {
    button->gameObject().addComponent<eng::Button>();
    panel->largeTextResize = {40, 20};
    panel->largeTextShift = {-100, 0};
    expectRect(panel->canvasRect(), {1510, 860}, {1910, 1060}, "normal text: as laid out");
    eng::UISystem::setTextScale(1.25f);
    // The top-right pivot 100 to the left, the panel 40 wider and 20 taller from there.
    expectRect(panel->canvasRect(), {1370, 840}, {1810, 1060}, "large text: resized and moved");
    expectRect(button->canvasRect(), {1527.5f, 918.75f}, {1652.5f, 981.25f},
               "the button grown at its centre");
    eng::UISystem::setTextScale(1);
    expectRect(panel->canvasRect(), {1510, 860}, {1910, 1060}, "back to normal text");
}

using rbtest::caseName;

struct DockCase {
    const char* what;
    Vec2 pivot;
    bool left;
};
void PrintTo(const DockCase& c, std::ostream* os) {
    *os << c.what;
}

class Docking : public rbtest::EngineTest, public ::testing::WithParamInterface<DockCase> {};

TEST_P(Docking, DocksToTheParentEdgeKeepingItsSizeAndTheOtherAxis) {
    RectTransform* parent = nullptr;
    RectTransform* bar = nullptr;
    scene([&](eng::Scene& s) {
        auto& root = s.createObject("Canvas");
        root.addComponent<eng::Canvas>();
        auto& p = root.createChild("Parent");
        parent = &rectOn(p, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, -50}, {1000, 800});
        auto& b = p.createChild("Bar");
        bar = &rectOn(b, {0.5f, 0.5f}, {0.5f, 0.5f}, GetParam().pivot, {30, 40}, {300, 120});
    });
    const Rect before = bar->canvasRect();
    const Rect outer = parent->canvasRect();
    if (GetParam().left) {
        bar->dockToLeft();
        Rect r = bar->canvasRect();
        EXPECT_NEAR(r.min.x, outer.min.x, kEps) << GetParam().what;
        EXPECT_NEAR(r.width(), 300, kEps) << GetParam().what;
        EXPECT_NEAR(r.min.y, before.min.y, kEps) << GetParam().what;
        EXPECT_NEAR(r.height(), 120, kEps) << GetParam().what;
        // Still docked when the parent grows.
        parent->sizeDelta = {1400, 800};
        EXPECT_NEAR(bar->canvasRect().min.x, parent->canvasRect().min.x, kEps) << GetParam().what;
    } else {
        bar->dockToTop();
        Rect r = bar->canvasRect();
        EXPECT_NEAR(r.max.y, outer.max.y, kEps) << GetParam().what;
        EXPECT_NEAR(r.height(), 120, kEps) << GetParam().what;
        EXPECT_NEAR(r.min.x, before.min.x, kEps) << GetParam().what;
        EXPECT_NEAR(r.width(), 300, kEps) << GetParam().what;
        parent->sizeDelta = {1000, 1200};
        EXPECT_NEAR(bar->canvasRect().max.y, parent->canvasRect().max.y, kEps) << GetParam().what;
    }
}

INSTANTIATE_TEST_SUITE_P(UI, Docking,
                         ::testing::Values(DockCase{"top, centred pivot", {0.5f, 0.5f}, false},
                                           DockCase{"top, off-centre pivot", {0.2f, 0.7f}, false},
                                           DockCase{"left, centred pivot", {0.5f, 0.5f}, true},
                                           DockCase{"left, off-centre pivot", {0.8f, 0.1f}, true}),
                         caseName<DockCase>);

TEST_F(Layout, AnchoredPositionIsTheTransformsLocalPosition) {
    // Moving the transform (as level set-up code does) moves the widget.
    button->transform().setLocalPosition({0, -150, 0});
    expectRect(button->canvasRect(), {1660, 785}, {1760, 835}, "moved 150 down");
    EXPECT_EQ(button->anchoredPosition(), Vec2(0, -150));
}

}  // namespace
