#pragma once
// The tip buttons the levels share, on top of the game's own tip component.
#include <string>

#include "eng/math.h"
#include "ui_kit.h"

namespace eng {
class GameObject;
}  // namespace eng

namespace rb::scenes {

// A tip button: the `i`th in a row beside the system button, with its bubble (backdrop and text)
// `bubbleAt` from the first button; `labelKey` names the button's label in the table, `key` the tip.
// `at` is from the middle of the top edge: the row stays at the top on a canvas shorter than 1080
// (a wide screen, or below a banner).
// The row leaves the room its buttons grow into at the large text size.
struct TipPlace {
    eng::Vec2 at{-320, kTopRowY};
    eng::Vec2 size{180, 150};
    float pitch = 230;
    eng::Vec2 bubble{820, 300};
    eng::Vec2 bubbleAt{320, -260};
    // At the large text size the first tip moves right by largeFirst, each next one largeSpread more.
    float largeFirst = 0, largeSpread = 0;
};
void makeTip(eng::GameObject& canvas, const TipPlace& place, const std::string& key, int i,
             const std::string& labelKey);

}  // namespace rb::scenes
