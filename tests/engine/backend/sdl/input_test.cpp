// [Backend][Input] SDL events to pointer and key input.
#include <gtest/gtest.h>

#include "input_map.h"

namespace {

using eng::Key;
using eng::Vec2;
using eng::sdl::InputBatch;
using eng::sdl::InputMapper;
using K = eng::PointerEvent::Kind;

// SDL gives touch positions as fractions of the window from 0 to 1, so x and y here are neither
// points nor pixels.
SDL_Event finger(Uint32 type, SDL_FingerID f, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = f;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Unlike a finger's, x and y are in window points. The defaults make a left button on an ordinary
// mouse; passing SDL_TOUCH_MOUSEID as `which` marks an event SDL synthesised from a touch.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    e.button.button = button;
    return e;
}

// Only the keycode and repeat flag are filled in; the scancode and modifiers stay zero, so the
// mapping has to work from the keycode alone.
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
    m.translate(finger(SDL_FINGERDOWN, 5, 0.2f, 0.2f), b);     // takes the freed id 1
    m.translate(finger(SDL_FINGERMOTION, 99, 0.3f, 0.3f), b);  // never went down
    // Eight events leave five entries: the touch-made mouse release, the right button and the
    // unknown finger's motion add none. This is an ASSERT because the loop below indexes five
    // entries.
    ASSERT_EQ(b.pointers.size(), 5u);
    struct Want {
        K kind;
        int id;
        Vec2 at;
    };
    // Mouse points are multiplied by the scale, 100 x 2 = 200; finger fractions by the drawable
    // size, 0.25 x 1200 = 300. The mouse holds id 0, so fingers start at 1.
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
    // Fingers 12 and 5 remain; the mouse button, also still down, is not counted.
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
    // The comparison covers order and length, so a repeat or F7 slipping through would fail it.
    // F11 is reported as a key as well as setting the toggle.
    std::vector<std::pair<Key, bool>> want = {
        {Key::Space, true}, {Key::Space, false}, {Key::A, true}, {Key::Escape, true}, {Key::F11, true}};
    EXPECT_EQ(b.keys, want);
    EXPECT_TRUE(b.toggleFullscreen);
    SDL_Event q{};
    q.type = SDL_QUIT;
    m.translate(q, b);
    EXPECT_TRUE(b.quit);
}

}  // namespace
