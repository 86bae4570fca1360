// [Backend][Input] the player's view control.
#include <gtest/gtest.h>

#include "eng/backend/gl/view_control.h"

namespace {

using eng::Vec2;
using eng::gl::ViewControl;
using K = eng::PointerEvent::Kind;

// The view: drags pan, pinches and the wheel zoom, a double tap resets; presses on widgets do nothing.
class View : public ::testing::Test {
protected:
    ViewControl v;
    double t = 10;
    void ev(K kind, Vec2 at, int id = 0, bool overUi = false, float wheel = 0) {
        v.feed({kind, at, id, wheel}, overUi, t, 0.01f);
    }
    void tap(Vec2 at) {
        ev(K::Down, at);
        t += 0.05;
        ev(K::Up, at);
    }
};

TEST_F(View, DragPansTheSceneWithThePointerButNotFromAWidget) {
    ev(K::Down, {100, 100});
    ev(K::Move, {150, 80});
    ev(K::Up, {150, 80});
    // Dragging right and up moves the scene with the finger: the camera goes left and down.
    EXPECT_FLOAT_EQ(v.state().pan.x, -0.5f);
    EXPECT_FLOAT_EQ(v.state().pan.y, -0.2f);

    auto before = v.state();
    ev(K::Down, {100, 100}, 0, true);
    ev(K::Move, {300, 300});
    ev(K::Up, {300, 300});
    ev(K::Move, {500, 500});  // the mouse moving with no button down
    EXPECT_EQ(v.state(), before);
}

TEST_F(View, PinchAndWheelZoomWithinLimits) {
    v.setLimits(100, 0.5f, 2.0f);
    ev(K::Down, {100, 100}, 1);
    ev(K::Down, {300, 100}, 2);
    ev(K::Move, {200, 100}, 2);  // fingers twice as close: zoom out twice
    EXPECT_FLOAT_EQ(v.state().zoom, 2.0f);
    ev(K::Move, {500, 100}, 2);  // four times as far as that: would be 0.5
    EXPECT_FLOAT_EQ(v.state().zoom, 0.5f);
    ev(K::Up, {500, 100}, 2);
    ev(K::Up, {100, 100}, 1);
    ev(K::Wheel, {0, 0}, 0, false, -3);  // scrolling down zooms out
    EXPECT_GT(v.state().zoom, 0.5f);
    float z = v.state().zoom;
    ev(K::Wheel, {0, 0}, 0, true, 5);  // over a widget: nothing
    EXPECT_FLOAT_EQ(v.state().zoom, z);
    for (int i = 0; i < 50; ++i) ev(K::Wheel, {0, 0}, 0, false, -1);
    EXPECT_FLOAT_EQ(v.state().zoom, 2.0f);
}

TEST_F(View, PanIsLimitedSoTheMachineStaysInReach) {
    v.setLimits(1.0f, 0.5f, 2.0f);
    ev(K::Down, {0, 0});
    ev(K::Move, {-10000, 0});
    EXPECT_FLOAT_EQ(glm::length(v.state().pan), 1.0f);
}

// Swipes the machine away and back, again and again and at every zoom: the share of it left in view
// never falls below half (or the view stays full of it, zoomed in closer than that allows).
TEST_F(View, NoPanOrZoomTakesTheMachineOffTheScreen) {
    struct Case {
        const char* what;
        Vec2 centre, half;
    };
    const Vec2 viewHalf{8, 4.5f};
    const Case cases[] = {
        {"a machine in the middle", {0, 0}, {5, 3}},
        {"one off the view's centre", {2, -1}, {4, 2}},
        {"one wider than the view", {0, 0}, {20, 3}},
        {"a thin one", {1, 0}, {0.05f, 2}},
    };
    auto inView = [&](const Case& c) {
        // The share of the machine's box inside the view's rectangle.
        const auto& s = v.state();
        Vec2 lo = glm::max(c.centre - c.half, s.pan - viewHalf * s.zoom);
        Vec2 hi = glm::min(c.centre + c.half, s.pan + viewHalf * s.zoom);
        Vec2 overlap = glm::max(hi - lo, Vec2(0));
        Vec2 full = glm::min(2.0f * c.half, 2.0f * viewHalf * s.zoom);
        return overlap.x * overlap.y / (full.x * full.y);
    };
    const Vec2 swipes[] = {{-3000, 0}, {3000, 0}, {0, 3000}, {0, -3000}, {2500, 2500}, {-2500, 2500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        v.reset();
        v.setLimits(1e6f, 0.3f, 3.0f);
        v.setMachine(c.centre, c.half, viewHalf);
        for (float wheel : {0.0f, 20.0f, -20.0f}) {
            if (wheel != 0) ev(K::Wheel, {0, 0}, 0, false, wheel);
            for (int round = 0; round < 3; ++round) {
                for (Vec2 d : swipes) {
                    ev(K::Down, {400, 300});
                    ev(K::Move, Vec2(400, 300) + d);
                    ev(K::Up, Vec2(400, 300) + d);
                    t += 1;
                    EXPECT_GE(inView(c), 0.499f)
                        << "after a swipe by " << d.x << ", " << d.y << " at zoom " << v.state().zoom;
                }
            }
        }
    }
}

TEST_F(View, AViewAtRestIsNeverPushedByTheMachinesBounds) {
    // Bounds far off the framing (a scene being built, balls flying off): the view at rest stays; the
    // player's next move brings the machine into view.
    v.setMachine({50, -40}, {1, 1}, {8, 4.5f});
    EXPECT_EQ(v.state(), eng::gl::ViewState{});
    ev(K::Down, {400, 300});
    ev(K::Move, {401, 300});
    ev(K::Up, {401, 300});
    EXPECT_NEAR(v.state().pan.x, 50, 8);
    EXPECT_NEAR(v.state().pan.y, -40, 4.5f);
}

TEST_F(View, DoubleTapResetsOnlyWhenQuickAndClose) {
    struct Case {
        const char* what;
        double gap;
        Vec2 second;
        bool resets;
    };
    const Case cases[] = {
        {"quick and close", 0.2, {105, 100}, true},
        {"too slow", 0.8, {100, 100}, false},
        {"too far apart", 0.2, {400, 100}, false},
    };
    for (const auto& c : cases) {
        v.reset();
        ev(K::Wheel, {0, 0}, 0, false, 2);  // something to reset
        tap({100, 100});
        t += c.gap;
        tap(c.second);
        EXPECT_EQ(v.state().zoom == 1.0f, c.resets) << c.what;
        t += 5;
    }
    // A long press is no tap.
    v.reset();
    ev(K::Wheel, {0, 0}, 0, false, 2);
    tap({100, 100});
    ev(K::Down, {100, 100});
    t += 1.0;
    ev(K::Up, {100, 100});
    EXPECT_NE(v.state().zoom, 1.0f);
}

}  // namespace
