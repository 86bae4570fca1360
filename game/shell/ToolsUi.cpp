// The Tools that draw on widgets; built only with the UI layer.
#include "eng/ui/widgets.h"
#include "shell/Tools.h"

namespace rb {

void Tools::TextAndImageShow(eng::Image* image, bool value, eng::Text* label,
                             std::optional<std::string> text) {
    const eng::Color face = value ? eng::Color::white() : eng::Color::black();
    if (image) image->color = face;
    if (!label) return;
    label->text = value ? '1' : '0';  // a character: GCC 12 warns falsely on copying either literal
    // Opposite of the image, so the digit reads on it.
    label->color = value ? eng::Color::black() : eng::Color::white();
    if (text) label->text = std::move(*text);
}

}  // namespace rb
