#pragma once
// The scene builders of the shell: the boot scene (0), the main menu (1) and the empty "Null" scene.
#include "eng/scene.h"

namespace rb {
class Manager;
}

namespace rb::scenes {

// The boot object alone: Manager, Mission, SaveLoad, UserManager, AudioManager and its sources.
Manager& makeBootObject(eng::Scene& scene);
void buildBoot(eng::Scene& scene);
void buildMainMenu(eng::Scene& scene);
void buildNull(eng::Scene& scene);

}  // namespace rb::scenes
