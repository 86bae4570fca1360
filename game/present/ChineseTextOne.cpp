/*
 * Looks up one key in the text table and puts the result in its label, at start and on each
 * reload. Without a table the label stays unchanged, and only start warns about it.
 */
#include "present/ChineseTextOne.h"

#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/reflect.h"
#include "eng/ui/widgets.h"
#include "present/TextManager.h"
#include "shell/MatManager.h"

namespace rb {

void ChineseTextOne::start() {
    if (!MatManager::Tex) {
        eng::Log::warning(displayString() + ": no text table in this scene; \"" + key + "\" stays unset.");
        return;
    }
    ReloadTexts();
}

void ChineseTextOne::ReloadTexts() {
    if (!MatManager::Tex) return;
    std::string value = MatManager::Tex->GetTextForDictionary(key);
    if (text) text->text = std::move(value);
}

void ChineseTextOne::editorSetup() {
    text = gameObject().getComponent<eng::Text>();
}

}  // namespace rb
