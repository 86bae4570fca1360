// The main menu: start (continue with the level last started), the level list, the settings, and exit
// with its confirmation. Main buttons on the left; the level list, one row per level of the catalogue, on
// the right.
#include <string>

#include "eng/game_object.h"
#include "eng/render.h"
#include "eng/ui/ui.h"
#include "level_scene.h"
#include "menus/MainUI.h"
#include "scenes.h"
#include "settings_menu.h"
#include "ui_kit.h"

namespace rb::scenes {

namespace {
// Ten rows of a finger's height do not fit one column, so the list stands in two, side by side.
constexpr int kListColumns = 2;
constexpr int kListRows = (kLevelCount + kListColumns - 1) / kListColumns;
// Across the 1920 units every screen has: the main column, the exit question, the list's two columns.
constexpr float kMainX = -720, kExitX = -250, kListX = 470;
constexpr eng::Vec2 kMainButton{430, kMinTarget};
constexpr eng::Vec2 kLevelButton{445, kMinTarget};
constexpr float kListRowStep = kMinTarget + 2 * kMinGap;
constexpr float kListColumnStep = 490;
// Four columns of buttons at a finger's size fill the width: grown the whole way by the large text size
// they would cover each other, so they grow a little less.
constexpr float kRowGrowLimit = 1.08f;

eng::Button& rowButton(eng::Button& b) {
    b.gameObject().getComponent<eng::RectTransform>()->textGrowLimit = kRowGrowLimit;
    return b;
}
constexpr eng::Vec2 kListSize{kListColumns * kListColumnStep, kListRows* kListRowStep};
}  // namespace

void buildMainMenu(eng::Scene& scene) {
    auto& cam = scene.createObject("Camera").addComponent<eng::Camera>();
    cam.background = palette::kBackdrop;
    makeRegistry(scene);

    auto& canvas = makeCanvas(scene, "Canvas");
    auto& menu = makeFill(canvas, "MainUI");
    menu.addComponent<MainUI>();
    auto& backdrop = menu.addComponent<eng::Image>();
    backdrop.color = palette::kBackdrop;
    backdrop.raycastTarget = false;

    fromTable(makeLabel(menu, "Title", {kMainX, 400}, {500, 140}, "", 80, palette::kLight), "Title");
    // Exit is the last row; the settings button (made after the level list, so that MainUI's set-up
    // does not take it for a main button) stands above it.
    const char* keys[] = {"MenuStart", "MenuLevels", "MenuExit"};
    const float rows[] = {160, -40, -440};
    for (int i = 0; i < 3; ++i) {
        auto& b = rowButton(
            makeButton(menu, std::string("Main") + std::to_string(i), {kMainX, rows[i]}, kMainButton));
        fromTable(labelOf(b), keys[i]);
    }

    // The question stands between the main buttons and the list: both may be open at once.
    auto& exitPanel = makePanel(menu, "ExitPanel", {kExitX, -120}, {460, 600}, palette::kPanel);
    auto& ask = makeLabel(exitPanel, "Ask", {0, 180}, {420, 160}, "", 48);
    fromTable(ask, "MenuExitAsk");
    exitPanel.addComponent<eng::AccessiblePanel>().title = &ask;
    auto& cancel = rowButton(makeButton(exitPanel, "Cancel", {0, 0}, {400, kMinTarget}, palette::kQuiet));
    fromTable(labelOf(cancel), "MenuExitCancel");
    auto& sure = rowButton(makeButton(exitPanel, "Sure", {0, -190}, {400, kMinTarget}));
    fromTable(labelOf(sure), "MenuExitSure");

    auto& list = makeRect(menu, "SelectPanel", {kListX, 0}, kListSize, {0.5f, 0.5f});
    // The longest name keeps to one line with room at its ends.
    for (int n = 0; n < kLevelCount; ++n)
        labelOf(rowButton(makeButton(list, "Level" + std::to_string(n), {0, 0}, kLevelButton))).fontSize = 44;
    auto& settings = rowButton(makeButton(menu, "Settings", {kMainX, -240}, kMainButton));
    fromTable(labelOf(settings), "MenuSettings");
    menu.editorSetupAll();
    // Down the first column, then the second.
    for (int n = 0; n < kLevelCount; ++n) {
        int col = n / kListRows, r = n % kListRows;
        list.children()[std::size_t(n)]->transform().setLocalPosition(
            {(float(col) - (kListColumns - 1) / 2.0f) * kListColumnStep,
             (float(kListRows - 1) / 2.0f - float(r)) * kListRowStep, 0});
    }
    makeSettingsPanel(scene, settings);
}

}  // namespace rb::scenes
