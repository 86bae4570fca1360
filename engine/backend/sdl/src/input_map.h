#pragma once
// SDL events to the engine's input: mouse, touch and keys feed the same pointer and key queues.
//
// Pointer ids: the mouse is 0; each finger gets the smallest free id from 1 while it touches.
// Positions are drawable pixels (a high-DPI window reports mouse positions in points; touch in
// 0..1 of the window). Mouse events that SDL makes up from touches are dropped: the touch itself
// already went in.
#include <SDL.h>

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "eng/input.h"

namespace eng::sdl {

std::optional<Key> keyFromSdl(SDL_Keycode k);

struct InputBatch {
    std::vector<PointerEvent> pointers;
    std::vector<std::pair<Key, bool>> keys;
    bool quit = false;
    bool toggleFullscreen = false;
    bool resized = false;
};

class InputMapper {
public:
    // Points-to-pixels factor of the window and its drawable size in pixels.
    void setWindow(Vec2 pointsToPixels, Vec2 drawablePixels);
    void translate(const SDL_Event& e, InputBatch& out);
    // Fingers currently down.
    std::size_t fingersDown() const { return fingers_.size(); }

private:
    int fingerId(SDL_FingerID f, bool create);

    Vec2 scale_{1, 1};
    Vec2 drawable_{1, 1};
    Vec2 mouse_{0, 0};
    std::map<SDL_FingerID, int> fingers_;
};

}  // namespace eng::sdl
