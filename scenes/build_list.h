#pragma once
// The build list: boot, main menu, one scene per level of the catalogue (game/shell/LevelCatalogue.h),
// then the scene named "Null". The scene numbers (kBootScene, kMainMenuScene, levelScene(n),
// kNullScene) come with the catalogue.
#include <vector>

#include "eng/scene.h"
#include "shell/LevelCatalogue.h"

namespace rb {

std::vector<eng::SceneEntry> buildList();

}  // namespace rb
