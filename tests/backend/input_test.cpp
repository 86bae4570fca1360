// [Backend][Input] the frame clock, SDL events to pointer and key input, and the player's view control.
#include <gtest/gtest.h>

#include "frame_clock.h"
#include "input_map.h"
#include "view_control.h"

namespace {

using eng::Key;
using eng::PointerEvent;
using eng::Vec2;
using eng::sdl::FrameClock;
using eng::sdl::InputBatch;
using eng::sdl::InputMapper;
using eng::sdl::ViewControl;
using K = PointerEvent::Kind;

TEST(FrameClock, RealTimeStepsAreClampedSoAStallNeverJumps) {
    FrameClock c(0.05f);
    EXPECT_FLOAT_EQ(c.step(100.0), 1.0f / 60.0f);  // the first frame has no previous one
    EXPECT_NEAR(c.step(100.016), 0.016f, 1e-5f);
    EXPECT_FLOAT_EQ(c.step(103.0), 0.05f);  // a three-second stall
    EXPECT_FLOAT_EQ(c.step(102.0), 0.0f);   // a clock that went back
    EXPECT_NEAR(c.step(103.01), 0.01f, 1e-5f);  // measured from the latest time seen
}

SDL_Event finger(Uint32 type, SDL_FingerID f, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = f;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    e.button.button = button;
    return e;
}

SDL_Event key(Uint32 type, SDL_Keycode k, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = k;
    e.key.repeat = repeat;
    return e;
}

TEST(Input, MouseAndFingersFeedOnePointerStreamInDrawablePixels) {
    InputMapper m;
    m.setWindow({2, 2}, {1600, 1200});  // a high-DPI window of 800 x 600 points
    InputBatch b;
    m.translate(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 50), b);
    m.translate(mouseButton(SDL_MOUSEBUTTONUP, 100, 50, SDL_TOUCH_MOUSEID), b);  // made up from a touch
    m.translate(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, 0, SDL_BUTTON_RIGHT), b);
    m.translate(finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f), b);
    m.translate(finger(SDL_FINGERDOWN, 12, 0.1f, 0.1f), b);
    m.translate(finger(SDL_FINGERUP, 77, 0.5f, 0.5f), b);
    m.translate(finger(SDL_FINGERDOWN, 5, 0.2f, 0.2f), b);   // takes the freed id 1
    m.translate(finger(SDL_FINGERMOTION, 99, 0.3f, 0.3f), b);  // never went down
    ASSERT_EQ(b.pointers.size(), 5u);
    struct Want {
        K kind;
        int id;
        Vec2 at;
    };
    const Want want[] = {{K::Down, 0, {200, 100}},
                         {K::Down, 1, {800, 300}},
                         {K::Down, 2, {160, 120}},
                         {K::Up, 1, {800, 600}},
                         {K::Down, 1, {320, 240}}};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(b.pointers[i].kind, want[i].kind) << i;
        EXPECT_EQ(b.pointers[i].id, want[i].id) << i;
        EXPECT_EQ(b.pointers[i].position, want[i].at) << i;
    }
    EXPECT_EQ(m.fingersDown(), 2u);
}

TEST(Input, KeysMapOnceWithoutRepeatsAndF11TogglesFullScreen) {
    InputMapper m;
    InputBatch b;
    m.translate(key(SDL_KEYDOWN, SDLK_SPACE), b);
    m.translate(key(SDL_KEYDOWN, SDLK_SPACE, 1), b);  // held: repeats are not presses
    m.translate(key(SDL_KEYUP, SDLK_SPACE), b);
    m.translate(key(SDL_KEYDOWN, SDLK_a), b);
    m.translate(key(SDL_KEYDOWN, SDLK_ESCAPE), b);
    m.translate(key(SDL_KEYDOWN, SDLK_F7), b);  // not a key the game knows
    m.translate(key(SDL_KEYDOWN, SDLK_F11), b);
    std::vector<std::pair<Key, bool>> want = {
        {Key::Space, true}, {Key::Space, false}, {Key::A, true}, {Key::Escape, true}, {Key::F11, true}};
    EXPECT_EQ(b.keys, want);
    EXPECT_TRUE(b.toggleFullscreen);
    SDL_Event q{};
    q.type = SDL_QUIT;
    m.translate(q, b);
    EXPECT_TRUE(b.quit);
}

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
