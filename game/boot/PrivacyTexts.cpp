#include "boot/PrivacyTexts.h"

#include <string>
#include <utility>

#include "eng/ui/widgets.h"
#include "present/TextManager.h"

namespace rb {

void PrivacyTexts::start() {
    if (table) table->ReadTxtFirst();
    ReloadTexts();
}

void PrivacyTexts::ReloadTexts() {
    for (auto [label, key] : {std::pair{&title, "PrivacyTitle"},
                              {&body, "PrivacyBody"},
                              {&sure, "PrivacySure"},
                              {&cancel, "PrivacyCancel"}})
        if (*label) (*label)->text = table ? table->GetTextForDictionary(key) : std::string();
}

}  // namespace rb
