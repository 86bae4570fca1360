/*
 * Lists the scenes by name and builder; an entry's position is its index, so the order must agree
 * with the constants in the header. Level 5, for example, is kFirstLevelScene + 5 = 7, the "XOR"
 * entry.
 */
#include "build_list.h"

#include "level_scene.h"
#include "levels/level_binary.h"
#include "levels/level_full.h"
#include "levels/levels.h"
#include "scenes.h"

namespace rb {

std::vector<eng::SceneEntry> buildList() {
    return {
        {"Boot", scenes::buildBoot},
        {"MainMenu", scenes::buildMainMenu},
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
        {"Null", scenes::buildNull},
    };
}

}  // namespace rb
