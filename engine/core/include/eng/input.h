#pragma once
// Keys and pointer input as the game sees them, whatever device they came from.
#include <optional>
#include <string_view>
#include <vector>

#include "eng/math.h"

namespace eng {

enum class Key {
    Unknown,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    Space,
    Escape,
    Return,
    Tab,
    Backspace,
    Left,
    Right,
    Up,
    Down,
    F3,
    F11,
    Shift,  // either one; held with Tab it steps the focus back
};

std::optional<Key> keyFromName(std::string_view name);
std::string_view keyName(Key k);

struct PointerEvent {
    enum class Kind { Down, Up, Move, Wheel };
    Kind kind = Kind::Down;
    Vec2 position{0, 0};  // screen pixels, origin top left
    int id = 0;           // mouse 0, touches 1..
    float wheel = 0;
};

class Input {
public:
    static bool getKeyDown(Key k);                            // pressed this frame
    static bool getKey(Key k);                                // held
    static const std::vector<PointerEvent>& pointerEvents();  // this frame's
    static Vec2 screenSize();
};

}  // namespace eng
