/*
 * Polls the parent's image every late update and copies its enabled state to the text; a missing
 * image hides it.
 */
#include "adder/ShownWith.h"

#include "eng/game_object.h"
#include "eng/ui/widgets.h"

namespace rb {

void ShownWith::editorSetup() {
    image = gameObject().parent() ? gameObject().parent()->getComponent<eng::Image>() : nullptr;
    text = gameObject().getComponent<eng::Text>();
}

void ShownWith::lateUpdate() {
    if (text) text->setEnabled(image && image->enabled());
}

}  // namespace rb
