/*
 * Puts the table's text for `key` on the object's own renderer; with no live table, the label
 * keeps what it had.
 */
#include "present/MachineLabel.h"

#include "eng/game_object.h"
#include "eng/render.h"
#include "present/TextManager.h"
#include "shell/MatManager.h"

namespace rb {

void MachineLabel::ReloadTexts() {
    if (!MatManager::Tex) return;
    if (auto* r = gameObject().getComponent<eng::MeshRenderer>())
        r->label = MatManager::Tex->GetTextForDictionary(key);
}

}  // namespace rb
