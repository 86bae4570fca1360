#pragma once
// The level catalogue: every level of the game, one row each, in play order. The save's bounds
// (Mission::maxSceneSet), the main menu's rows and their log lines, the system menu's label, the
// developer overlay's jump list and the build list (scenes/build_list.cpp) are all made from it.
//
// It sits at the bottom of the game so that every layer can read it. The builders live in scenes/,
// above the game, so they are not a column here: the build list pairs each row with its builder by
// scene name and checks at compile time that there is one per row, in this order.
//
// Build list: kBootScene, kMainMenuScene, then one scene per row (row.scene), then the scene "Null".
// Adding a level: a row here, its builder in scenes/levels/ (and in the build list's builder table),
// its name under the row's key in both text tables (assets/Languages/).
#include <iterator>
#include <string_view>

namespace rb {

// What plays in the level, which also says which kit its builder starts from.
enum class LevelKind {
    Gate,    // a gate machine with its panel (truth tables, or free play when it has none)
    Binary,  // the animated binary-number lesson
    Adder,   // the 4-bit full adder
};

struct LevelRow {
    int scene;                      // build index
    int level;                      // the level's number: menu row, save, Mission, system menu
    std::string_view sceneName;     // its name in the build list (and in the "open scene." line)
    std::string_view nameKey;       // text table key of the level's name
    std::string_view selectionLog;  // logged when the main menu's level list starts it
    LevelKind kind;
    bool startSound;  // interface sound 4 plays as the level's load is asked for
};

inline constexpr int kBootScene = 0;
inline constexpr int kMainMenuScene = 1;

inline constexpr LevelRow kLevels[] = {
    {2, 0, "Lesson", "MainS0", "Play scene Lesson", LevelKind::Gate, false},
    {3, 1, "AND", "MainS1", "Play scene AND", LevelKind::Gate, false},
    {4, 2, "OR", "MainS2", "Play scene OR", LevelKind::Gate, false},
    {5, 3, "NOT", "MainS3", "Play scene NOT", LevelKind::Gate, false},
    {6, 4, "NAND", "MainS4", "Play scene NAND", LevelKind::Gate, false},
    {7, 5, "XOR", "MainS5", "Play scene XOR", LevelKind::Gate, false},
    {8, 6, "Binary", "MainS6", "Play scene Binary", LevelKind::Binary, true},
    {9, 7, "HalfFree", "MainS7", "Play scene Half free", LevelKind::Gate, false},
    {10, 8, "Half", "MainS8", "Play scene Half", LevelKind::Gate, true},
    {11, 9, "FullFree", "MainS9", "Play scene Full free", LevelKind::Adder, false},
};

inline constexpr int kLevelCount = static_cast<int>(std::size(kLevels));
inline constexpr int kFirstLevelScene = kLevels[0].scene;
inline constexpr int kNullScene = kFirstLevelScene + kLevelCount;
inline constexpr std::string_view kNullSceneName = "Null";

// Level n's scene. Plain arithmetic, so a number past the end asks the engine for a scene it lacks
// and the engine says so.
constexpr int levelScene(int level) {
    return kFirstLevelScene + level;
}

// Level n's row, or nullptr when there is no such level.
constexpr const LevelRow* levelRow(int level) {
    return level >= 0 && level < kLevelCount ? &kLevels[level] : nullptr;
}

// The first level of a kind (the binary lesson, the adder), for those that look one up by what it is.
// Evaluated while compiling: a kind no row has does not build.
consteval const LevelRow& firstLevelOf(LevelKind kind) {
    for (const LevelRow& row : kLevels)
        if (row.kind == kind) return row;
    throw "no level of this kind";
}

namespace detail {
constexpr bool levelsInOrder() {
    for (int n = 0; n < kLevelCount; ++n)
        if (kLevels[n].level != n || kLevels[n].scene != kMainMenuScene + 1 + n) return false;
    return true;
}
}  // namespace detail
static_assert(kLevelCount > 0 && detail::levelsInOrder(),
              "levels are numbered 0, 1, 2 ... and follow the main menu in the build list, one scene each");

}  // namespace rb
