#pragma once
// ManagerAds: holds the ad supplier found on its own object (boot scene) and starts it once the player
// has accepted the privacy policy. Without a supplier the game runs without advertising.
#include "ads/IAdSupply.h"
#include "eng/component.h"
#include "eng/object.h"

namespace rb {

class ManagerAds : public eng::Component {
    RB_COMPONENT(ManagerAds)
public:
    static inline eng::Ref<IAdSupply> adInitialize;

    // Looks up the supplier before the privacy question and has it deny the device-data upload.
    void awake() override;
    // Called by the boot sequence once consent is settled, just before the main menu opens.
    static void StartUpAds();
};

}  // namespace rb
