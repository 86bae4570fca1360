#pragma once
// Keyboard shortcuts for desktop players: Space starts a run, A and B toggle the inputs of a gate
// level, Esc opens or closes the system menu (in the main menu: the exit question). A key presses the
// same button a finger would, through the interface's own hit test, so a hidden, covered or locked
// button stays unpressed. A key the interface's focus used this frame (Space pressing the button
// the focus ring shows) is left to it.
#include <string>
#include <vector>

#include "eng/component.h"
#include "eng/input.h"
#include "eng/ui/ui_system.h"

namespace eng {
class Button;
}

namespace rb {

class KeyShortcuts : public eng::Component {
    RB_COMPONENT(KeyShortcuts)
public:
    // The pointer id of the presses made for keys, apart from the mouse (0) and fingers (1..).
    static constexpr int kPointerId = eng::UISystem::kKeyPointerId;

    // The buttons a key may press, as "<Component>.<field>[<i>]", first pressable one wins.
    static std::vector<std::string> candidates(eng::Key k);
    // The button the key would press now, or null.
    static eng::Button* target(eng::Key k);

    void update() override;
};

}  // namespace rb
