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
