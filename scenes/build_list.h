#pragma once
// The build list: 0 boot, 1 main menu, 2..11 levels 0..9, then the scene named "Null".
#include <vector>

#include "eng/scene.h"

namespace rb {

constexpr int kBootScene = 0;
constexpr int kMainMenuScene = 1;
constexpr int kFirstLevelScene = 2;
constexpr int kNullScene = 12;

std::vector<eng::SceneEntry> buildList();

}  // namespace rb
