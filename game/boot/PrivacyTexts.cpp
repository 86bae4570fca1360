/*
 * Fills a dialog from a text table and lets its buttons switch the language. start() subscribes
 * and names the buttons, has the table read, then calls ReloadTexts(), which writes the four
 * labels and tints the buttons; the announcement comes last because it speaks the text just
 * written. A press changes the language and touches no label itself, leaving that to a later
 * ReloadTexts().
 */
#include "boot/PrivacyTexts.h"

#include <iterator>
#include <string>
#include <utility>

#include "eng/announce.h"
#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/reflect.h"
#include "eng/ui/widgets.h"
#include "present/Language.h"
#include "present/PlayerSettings.h"
#include "present/TextManager.h"

namespace rb {

void PrivacyTexts::start() {
    // The shorter of the two lists bounds the loop, so a surplus button gets no handler; an empty
    // slot is skipped without shifting the language of the buttons after it.
    for (std::size_t i = 0; i < languageBtn.size() && i < std::size(kLanguages); ++i) {
        auto& b = languageBtn[i];
        if (!b) continue;
        b->onClick.subscribe(this, "language", [this, i] { OnClickLanguage(int(i)); });
        if (auto* label = b->gameObject().getComponentInChildren<eng::Text>(true))
            label->text = std::string(languageOwnName(kLanguages[i]));
    }
    if (table) table->ReadTxtFirst();
    ReloadTexts();
    // The dialog opens: what it says, for a player who cannot read it off the screen.
    for (const auto* label : {&title, &body})
        if (*label) eng::announce((*label)->text);
}

void PrivacyTexts::reflect(eng::Reflector& r) {
    RB_REF(r, table);
    RB_REF(r, title);
    RB_REF(r, body);
    RB_REF(r, sure);
    RB_REF(r, cancel);
    RB_LIST(r, languageBtn);
}

void PrivacyTexts::ReloadTexts() {
    // Without a table the labels are blanked rather than left with the scene's own text.
    for (auto [label, key] : {std::pair{&title, "PrivacyTitle"},
                              {&body, "PrivacyBody"},
                              {&sure, "PrivacySure"},
                              {&cancel, "PrivacyCancel"}})
        if (*label) (*label)->text = table ? table->GetTextForDictionary(key) : std::string();
    const Language current = TextManager::CurrentLanguage();
    for (std::size_t i = 0; i < languageBtn.size() && i < std::size(kLanguages); ++i)
        if (languageBtn[i])
            if (auto* face = languageBtn[i]->gameObject().getComponent<eng::Image>())
                face->color = kLanguages[i] == current ? chosenFace : otherFace;
}

void PrivacyTexts::OnClickLanguage(int i) {
    if (i < 0 || i >= int(std::size(kLanguages))) return;
    const Language l = kLanguages[std::size_t(i)];
    eng::Log::info("Language " + std::string(languageCode(l)) + ".");
    // A press on the language already in use is logged but causes no reload.
    if (l == TextManager::CurrentLanguage()) return;
    // Kept like the settings panel's choice; every table, this dialog's included, is read again.
    if (auto* s = PlayerSettings::Current.get())
        s->SetLanguage(l);
    else
        TextManager::SwitchLanguage(l);
}

}  // namespace rb
