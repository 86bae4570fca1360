#pragma once
// The widgets: graphics (Image, Text) that a window backend draws, Shadow, and Button.
// All of them are plain data plus the few rules the game relies on; none draws anything itself.
#include <string>

#include "eng/component.h"
#include "eng/event.h"
#include "eng/math.h"
#include "eng/object.h"

namespace eng {

class RectTransform;

// Something drawn in its object's rectangle. Graphics are what a pointer hits: the topmost active,
// enabled graphic with raycastTarget set, in draw order (see UISystem).
class Graphic : public Component {
    RB_COMPONENT(Graphic)
public:
    Color color = Color::white();
    bool raycastTarget = true;

    // The rectangle this graphic fills, or null when the object has none (then it is not drawn).
    RectTransform* rectTransform() const;
};

class Image : public Graphic {
    RB_COMPONENT(Image)
public:
    // The picture the window backend draws, tinted by colour; empty draws a filled rectangle.
    std::string sprite;
};

enum class TextAlign {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

class Text : public Graphic {
    RB_COMPONENT(Text)
public:
    Text() { color = Color::black(); }

    std::string text;  // UTF-8
    int fontSize = 32;
    TextAlign alignment = TextAlign::MiddleCenter;
    bool wrap = true;  // wrap at the rectangle's width; off: one line per '\n', may overflow
};

// A drop shadow under the graphics of its object, switched with the component's enabled flag.
class Shadow : public Component {
    RB_COMPONENT(Shadow)
public:
    Color color{0, 0, 0, 0.5f};
    Vec2 distance{1, -1};  // canvas units, x right, y up
};

// A pressable button. UISystem raises onClick when a pointer goes down and up on it; a press does
// nothing unless the button is active, enabled and interactable and nothing covers it.
class Button : public Component {
    RB_COMPONENT(Button)
public:
    Event<> onClick;
    bool interactable = true;

    // The looks a window backend multiplies into targetGraphic's colour; they never change the
    // graphic's own colour, which the game sets.
    Color normalColor = Color::white();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    Ref<Graphic> targetGraphic;  // unset: the first graphic on this object
    // What a screen reader calls it; empty: the texts on it. Set where the button shows a mark or a
    // bit rather than words ("A, 1").
    std::string accessibleName;

    // Active, enabled and interactable: a press can click it if nothing covers it.
    bool isPressable() const;
    // A pointer went down on it and has not come up yet.
    bool isPressed() const { return pressed_ > 0; }
    // The colour look for the current state: disabled, pressed or normal.
    Color currentLook() const;
    Graphic* graphic() const;

    void reflect(Reflector& r) override;
    void onDisable() override { pressed_ = 0; }

private:
    friend class UISystem;
    int pressed_ = 0;  // pointers holding it down
};

}  // namespace eng
