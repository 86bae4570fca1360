#include "build_list.h"

#include <iterator>
#include <string>
#include <string_view>

#include "level_scene.h"
#include "levels/level_binary.h"
#include "levels/level_full.h"
#include "levels/levels.h"
#include "scenes.h"

namespace rb {

namespace {

// A level's builder is told its number, so the number is written once, in the catalogue.
using LevelBuilder = void (*)(eng::Scene&, int level);

struct LevelBuild {
    std::string_view scene;  // the catalogue row's scene name, to check the pairing
    LevelBuilder build;
};

// The builders, one per catalogue row, in the catalogue's order.
// clang-format off
constexpr LevelBuild kLevelBuilders[] = {
    {"Lesson", scenes::buildLessonLevel},
    {"AND", scenes::buildAndLevel},
    {"OR", scenes::buildOrLevel},
    {"NOT", scenes::buildNotLevel},
    {"NAND", scenes::buildNandLevel},
    {"XOR", scenes::buildXorLevel},
    {"Binary", scenes::buildBinaryLevel},
    {"HalfFree", scenes::buildHalfFreeLevel},
    {"Half", scenes::buildHalfLevel},
    {"FullFree", scenes::buildFullLevel},
};
// clang-format on

constexpr bool pairedWithTheCatalogue() {
    if (std::size(kLevelBuilders) != std::size(kLevels)) return false;
    for (std::size_t n = 0; n < std::size(kLevels); ++n)
        if (kLevelBuilders[n].scene != kLevels[n].sceneName) return false;
    return true;
}
static_assert(pairedWithTheCatalogue(),
              "one builder per catalogue row, in the same order, under the same name");

}  // namespace

std::vector<eng::SceneEntry> buildList() {
    std::vector<eng::SceneEntry> list;
    list.reserve(std::size_t(kNullScene) + 1);
    list.push_back({"Boot", scenes::buildBoot});
    list.push_back({"MainMenu", scenes::buildMainMenu});
    for (const LevelRow& row : kLevels) {
        const LevelBuilder build = kLevelBuilders[row.level].build;
        list.push_back(
            {std::string(row.sceneName), [build, level = row.level](eng::Scene& s) { build(s, level); }});
    }
    list.push_back({std::string(kNullSceneName), scenes::buildNull});
    return list;
}

}  // namespace rb
