#include "levels/BitDigit.h"

#include "eng/game_object.h"
#include "eng/ui/widgets.h"

namespace rb {

void BitDigit::editorSetup() {
    tile = gameObject().parent() ? gameObject().parent()->getComponent<eng::Image>() : nullptr;
    text = gameObject().getComponent<eng::Text>();
}

void BitDigit::lateUpdate() {
    if (!tile || !text) return;
    const eng::Color c = tile->color;
    const bool one = c.r + c.g + c.b > 1.5f;
    text->text = one ? '1' : '0';  // a character: GCC 12 warns falsely on copying either literal
    text->color = one ? eng::Color::black() : eng::Color::white();
}

}  // namespace rb
