#pragma once
// PrivacyTexts: the consent dialog's title, notice and button labels, from the text table. The boot
// scene has no scene registry, so the dialog reads the table itself, into its own TextManager, when it
// first shows: the player's settings have chosen the language by then.
#include "eng/component.h"
#include "eng/object.h"
#include "present/ILocalized.h"

namespace eng {
class Text;
}

namespace rb {

class TextManager;

class PrivacyTexts : public eng::Component, public ILocalized {
    RB_COMPONENT(PrivacyTexts)
public:
    eng::Ref<TextManager> table;
    eng::Ref<eng::Text> title, body, sure, cancel;

    void start() override;
    void ReloadTexts() override;
};

}  // namespace rb
