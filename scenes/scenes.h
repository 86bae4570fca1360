#pragma once
// The scene builders of the shell: the boot scene (0), the main menu (1) and the empty "Null" scene.
#include <memory>

#include "eng/scene.h"

namespace rb {
class Manager;
class AdSdk;
struct AdSettings;
}  // namespace rb

namespace rb::scenes {

// The boot object alone: Manager, Mission, SaveLoad, UserManager, AudioManager and its sources.
Manager& makeBootObject(eng::Scene& scene);
// The ad hookup: ManagerAds, AdSdkStarter and AdBanner on one object, talking to this SDK.
eng::GameObject& makeAdsObject(eng::Scene& scene, std::shared_ptr<AdSdk> sdk, const AdSettings& settings);
void buildBoot(eng::Scene& scene);
void buildMainMenu(eng::Scene& scene);
void buildNull(eng::Scene& scene);

}  // namespace rb::scenes
