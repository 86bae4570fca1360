#include "build_list.h"

#include "level_scene.h"
#include "scenes.h"

namespace rb {

std::vector<eng::SceneEntry> buildList() {
    // Levels not built yet are the level skeleton, so the menus work end to end.
    std::vector<eng::SceneEntry> list{{"Boot", scenes::buildBoot}, {"MainMenu", scenes::buildMainMenu}};
    const char* levels[] = {"Lesson", "AND",    "OR",       "NOT",  "NAND",
                            "XOR",    "Binary", "HalfFree", "Half", "FullFree"};
    for (int n = 0; n < 10; ++n) list.push_back({levels[n], scenes::placeholderLevel(n)});
    list.push_back({"Null", scenes::buildNull});
    return list;
}

}  // namespace rb
