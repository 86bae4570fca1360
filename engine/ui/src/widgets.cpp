/*
 * Looks up the components a UI element draws with and picks a button's colour from its state.
 */
#include "eng/ui/widgets.h"

#include "eng/game_object.h"
#include "eng/reflect.h"
#include "eng/ui/rect_transform.h"

namespace eng {

RectTransform* Graphic::rectTransform() const {
    return gameObject().getComponent<RectTransform>();
}

bool Button::isPressable() const {
    return interactable && isActiveAndEnabled();
}

Graphic* Button::graphic() const {
    if (targetGraphic) return targetGraphic.get();
    return gameObject().getComponent<Graphic>();
}

Color Button::currentLook() const {
    // Tested before the press, so a button locked while held down shows disabledColor, not
    // pressedColor.
    if (!interactable || !enabled()) return disabledColor;
    return isPressed() ? pressedColor : normalColor;
}

void Button::reflect(Reflector& r) {
    RB_REF(r, targetGraphic);
    RB_EVENT(r, onClick, true, false);
}

}  // namespace eng
