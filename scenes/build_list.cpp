#include "build_list.h"

#include "level_scene.h"
#include "levels/levels.h"
#include "scenes.h"

namespace rb {

std::vector<eng::SceneEntry> buildList() {
    // Levels 6 and 9 are not built yet: the level skeleton, so the menus work end to end.
    return {
        {"Boot", scenes::buildBoot},
        {"MainMenu", scenes::buildMainMenu},
        {"Lesson", scenes::buildLessonLevel},
        {"AND", scenes::buildAndLevel},
        {"OR", scenes::buildOrLevel},
        {"NOT", scenes::buildNotLevel},
        {"NAND", scenes::buildNandLevel},
        {"XOR", scenes::buildXorLevel},
        {"Binary", scenes::placeholderLevel(6)},
        {"HalfFree", scenes::buildHalfFreeLevel},
        {"Half", scenes::buildHalfLevel},
        {"FullFree", scenes::placeholderLevel(9)},
        {"Null", scenes::buildNull},
    };
}

}  // namespace rb
