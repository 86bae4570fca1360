#pragma once
// AdBannerTexts: the house banner's tag and title from the text table, in the player's language. The ad
// library stands apart from the texts, so the words are handed to the offline SDK from here: when the
// boot scene starts and again at every language switch. The ad object has no scene registry and
// outlives the boot scene, so the table is read into its own TextManager.
#include <memory>

#include "eng/component.h"
#include "eng/object.h"
#include "present/ILocalized.h"

namespace rb {

class OfflineAdSdk;
class TextManager;

class AdBannerTexts : public eng::Component, public ILocalized {
    RB_COMPONENT(AdBannerTexts)
public:
    static constexpr const char* kTagKey = "AdBannerTag";
    static constexpr const char* kTitleKey = "AdBannerTitle";

    eng::Ref<TextManager> table;
    std::shared_ptr<OfflineAdSdk> sdk;

    void start() override;
    void ReloadTexts() override;
};

}  // namespace rb
