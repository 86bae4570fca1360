#pragma once
// UISystem: turns the frame's pointer events into button clicks.
//
// Draw order: canvases by sortingOrder (then hierarchy order); within a canvas, its objects depth
// first in child order, an object's graphics in component order; later draws on top. A nested
// canvas draws its own subtree in its own place in that order.
//
// A click: a pointer goes Down on a button and comes Up on the same button (the same frame for a
// tap, or frames apart), the button being pressable at both moments. The pointer hits the topmost
// active, enabled, raycast-target graphic under it; the button is the nearest Button on that
// graphic's object or its parents (a label inside a button clicks the button). A covered, hidden,
// disabled or non-interactable button is not clicked; the press goes nowhere else either. Once a
// scene change has been asked for, the buttons of the scene being left take no more presses, also
// later in the same frame.
// Mouse and touch are alike; each pointer id tracks its own press.
#include <map>
#include <string>
#include <vector>

#include "eng/engine.h"
#include "eng/math.h"
#include "eng/object.h"
#include "eng/ui/widgets.h"

namespace eng {

class Canvas;

class UISystem : public Subsystem {
public:
    void input() override;

    // Live graphics in draw order (drawn first to last), active and enabled, with a rectangle.
    static std::vector<Graphic*> drawList();
    // The same into a list the caller keeps (a renderer, each frame: no allocation once it has grown).
    static void drawList(std::vector<Graphic*>& out);
    // The topmost raycast-target graphic under a screen point, or null.
    static Graphic* raycast(Vec2 screenPoint);
    // The button a press at a screen point would reach (pressable or not), or null.
    static Button* buttonAt(Vec2 screenPoint);

    // For scripted play: the centre of the button's rectangle in screen pixels.
    static Vec2 screenCenter(const Button& b);
    // Empty when a tap at the button's centre would click it; otherwise why not: "destroyed",
    // "hidden", "the scene is being left", "disabled", "not interactable", "no rectangle", "off screen",
    // "nothing to hit", "covered by <object name>".
    static std::string whyNotPressable(const Button& b);

    // A strip across the top of the screen, in pixels, that canvases lay out below (a banner shows
    // there). 0, the default, leaves the whole screen to them. See Canvas::overReservedTop.
    static void setReservedTop(float pixels);
    static float reservedTop();

private:
    static bool leaving(const Button& b);
    float reservedTop_ = 0;
    void release(int pointerId);
    std::map<int, Ref<Button>> pressed_;  // by pointer id
};

}  // namespace eng
