#pragma once
// The interface as a screen reader meets it: the buttons a player can press on the current screen, in
// focus order, each with a name and the panel it belongs to. A backend with a screen reader (the page's
// mirror of real buttons) reads it; nothing here draws or presses anything.
#include <string>
#include <vector>

#include "eng/component.h"
#include "eng/object.h"
#include "eng/ui/rect_transform.h"

namespace eng {

class Button;
class Text;

// Marks a panel: its buttons are read as one group named by its title; a modal one (a dialog that
// takes every press while it shows) keeps the reader inside it.
class AccessiblePanel : public Component {
    RB_COMPONENT(AccessiblePanel)
public:
    Ref<Text> title;  // unset or empty: a group without a name
    bool modal = false;

    std::string titleText() const;
};

struct AccessibleButton {
    Button* button = nullptr;
    AccessiblePanel* panel = nullptr;  // the nearest live one above the button, or null
    std::string name;
    Rect rect;  // screen pixels, origin top left
};

// The button's accessibleName, or else the texts shown on it in hierarchy order, joined by ", ", each on
// one line.
std::string accessibleNameOf(const Button& b);
// UISystem::focusOrder() with names, panels and rectangles.
std::vector<AccessibleButton> accessibleButtons();

}  // namespace eng
