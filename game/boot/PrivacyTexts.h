#pragma once
// PrivacyTexts: the consent dialog's title, notice and button labels, from the text table, and its
// language switch (one button per language, each named in its own script, as in the settings panel).
// The boot scene has no scene registry, so the dialog reads the table itself, into its own
// TextManager, when it first shows: the player's settings (or the locale) have chosen the language by
// then. A press on the switch relabels the dialog at once and is kept in the settings file.
#include <vector>

#include "eng/component.h"
#include "eng/math.h"
#include "eng/object.h"
#include "present/ILocalized.h"

namespace eng {
class Button;
class Text;
}  // namespace eng

namespace rb {

class TextManager;

class PrivacyTexts : public eng::Component, public ILocalized {
    RB_COMPONENT(PrivacyTexts)
public:
    eng::Ref<TextManager> table;
    eng::Ref<eng::Text> title, body, sure, cancel;
    std::vector<eng::Ref<eng::Button>> languageBtn;  // one per language, in the order of kLanguages
    // The face of the language in use and of the others (scene data).
    eng::Color chosenFace = eng::Color::white();
    eng::Color otherFace = eng::Color::white();

    void start() override;
    void reflect(eng::Reflector& r) override;
    void ReloadTexts() override;

    void OnClickLanguage(int i);
};

}  // namespace rb
