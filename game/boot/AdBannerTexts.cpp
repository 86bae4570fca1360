/*
 * Hands the banner's tag and title from the text table to the offline SDK, filling the table first
 * if it is empty.
 */
#include "boot/AdBannerTexts.h"

#include "ads/OfflineAdSdk.h"
#include "present/TextManager.h"

namespace rb {

void AdBannerTexts::start() {
    if (table && table->texDict.empty()) table->ReadTxtFirst();  // unless a language switch read it
    ReloadTexts();
}

void AdBannerTexts::ReloadTexts() {
    // A language switch may call this before both references are set; nothing is sent then.
    if (!table || !sdk) return;
    sdk->setBannerTexts({table->GetTextForDictionary(kTagKey), table->GetTextForDictionary(kTitleKey)});
}

}  // namespace rb
