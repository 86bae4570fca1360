/*
 * Sorts SDL events one at a time into an InputBatch that the caller owns and that gathers entries
 * over many calls. Keys go through a fixed table; mouse positions are multiplied by the window's
 * scale and finger positions by its drawable size, so both end up in the same pixels. The last
 * mouse position and the ids of touching fingers live on between calls, so events must come in the
 * order they happened, and setWindow must run before translate once the window has changed size.
 */
#include "input_map.h"

#include <algorithm>

namespace eng::sdl {

std::optional<Key> keyFromSdl(SDL_Keycode k) {
    // Needs A to Z and Num0 to Num9 to be consecutive in Key: SDLK_c is SDLK_a + 2 and so becomes
    // Key::A + 2.
    if (k >= SDLK_a && k <= SDLK_z) return Key(int(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return Key(int(Key::Num0) + (k - SDLK_0));
    switch (k) {
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Return;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_AC_BACK:
            return Key::Escape;  // a phone's back button closes menus like Esc
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_F3:
            return Key::F3;
        case SDLK_F11:
            return Key::F11;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return Key::Shift;
        default:
            return std::nullopt;
    }
}

void InputMapper::setWindow(Vec2 pointsToPixels, Vec2 drawablePixels) {
    scale_ = pointsToPixels;
    drawable_ = drawablePixels;
}

int InputMapper::fingerId(SDL_FingerID f, bool create) {
    if (auto it = fingers_.find(f); it != fingers_.end()) return it->second;
    if (!create) return -1;
    // With fingers 1 and 2 down and 1 lifted, the next finger gets 1 again, not 3. Starting at 1
    // keeps 0 for the mouse.
    int id = 1;
    while (std::any_of(fingers_.begin(), fingers_.end(), [&](const auto& kv) { return kv.second == id; }))
        ++id;
    fingers_[f] = id;
    return id;
}

void InputMapper::translate(const SDL_Event& e, InputBatch& out) {
    using K = PointerEvent::Kind;
    switch (e.type) {
        case SDL_QUIT:
            out.quit = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
                out.resized = true;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // A held key gives one press and one release; without this, holding F11 would ask for
            // the switch again and again.
            if (e.key.repeat) break;
            auto k = keyFromSdl(e.key.keysym.sym);
            if (!k) break;
            bool down = e.type == SDL_KEYDOWN;
            if (*k == Key::F11 && down) out.toggleFullscreen = true;
            out.keys.emplace_back(*k, down);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            mouse_ = Vec2(float(e.button.x), float(e.button.y)) * scale_;
            out.pointers.push_back({e.type == SDL_MOUSEBUTTONDOWN ? K::Down : K::Up, mouse_, 0, 0});
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            mouse_ = Vec2(float(e.motion.x), float(e.motion.y)) * scale_;
            out.pointers.push_back({K::Move, mouse_, 0, 0});
            break;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            // The wheel is reported at the last known mouse position. A flipped direction is
            // turned back, so 1 becomes -1, and a purely sideways scroll has y 0 and is dropped.
            float w = float(e.wheel.y);
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) w = -w;
            if (w != 0) out.pointers.push_back({K::Wheel, mouse_, 0, w});
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            Vec2 p(e.tfinger.x * drawable_.x, e.tfinger.y * drawable_.y);
            int id = fingerId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id < 0) break;  // a finger we never saw go down
            K kind = e.type == SDL_FINGERDOWN ? K::Down : e.type == SDL_FINGERUP ? K::Up : K::Move;
            out.pointers.push_back({kind, p, id, 0});
            // Erased only after the Up event has been queued with its id; from here on the id is
            // free for the next finger.
            if (e.type == SDL_FINGERUP) fingers_.erase(e.tfinger.fingerId);
            break;
        }
        default:
            break;
    }
}

}  // namespace eng::sdl
