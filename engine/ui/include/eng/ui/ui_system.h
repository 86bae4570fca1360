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
//
// Keyboard focus: the focusable buttons are those a tap at their centre would click now (so a shade
// that catches presses keeps the focus in the panel over it), in reading order: rows top to bottom,
// each left to right, a panel's buttons together, and lists that stand side by side (columns of two or
// more buttons, a clear gap between them) one column after the other. Tab and Shift+Tab step through
// them (wrapping), the arrows go to the nearest in that direction, Enter (and Space while the ring
// shows) presses the focused one by the same down and up a touch makes. The ring shows once a key has
// moved or pressed the focus and hides at the next pointer press, so touch play looks as it always did.
// A focused button that stops being focusable (a panel opened over it, a run in progress) is kept aside;
// when it can be pressed again and nothing else took the focus meanwhile, the focus returns to it.
#include <map>
#include <string>
#include <vector>

#include "eng/engine.h"
#include "eng/input.h"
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

    // The player's text size (1: normal). Every button and every label outside a button grows by it
    // about its pivot, its text with it, laid out at the grown size; panels and the rest keep theirs.
    // Program-wide, as the setting is.
    static void setTextScale(float scale);
    static float textScale();
    // ---- keyboard focus
    // Presses made for keys use this pointer id and up; they leave the focus ring as it is.
    static constexpr int kKeyPointerId = 900;
    // The focused button, or null.
    static Button* focused();
    // Moves the focus to a button (null clears it); the ring shows or stays hidden as before.
    static void focus(Button* b);
    // The ring is drawn: a key was used since the last pointer press, and a button has the focus.
    static bool focusVisible();
    // The focusable buttons of the current screen, in focus order.
    static std::vector<Button*> focusOrder();
    // The focus used this key this frame (moved or pressed with it); the game's own meaning yields.
    static bool keyTaken(Key k);

private:
    static bool leaving(const Button& b);
    static bool focusable(const Button& b);
    void settleFocus();
    void keys();
    void step(int by);
    void go(Vec2 direction);
    void pressFocused();
    void handle(const PointerEvent& e);
    float reservedTop_ = 0;
    void release(int pointerId);
    Ref<Button> focus_;
    std::vector<Ref<Button>> parked_;  // focused buttons set aside, the latest last
    bool ring_ = false;
    std::vector<Key> taken_;
    std::map<int, Ref<Button>> pressed_;  // by pointer id
};

}  // namespace eng
