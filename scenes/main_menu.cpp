// The main menu: start (continue with the level last started), the level list, the settings, and exit
// with its confirmation. Main buttons on the left; the level list, one row per level of the catalogue, on
// the right.
#include <algorithm>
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
// The whole column, drawn this tall at most; rows 150 apart do not fit a 1080-unit screen at full size,
// so the list is drawn at the scale that makes them fit.
constexpr float kListFits = 1035;
constexpr float kListHeight = kLevelCount * MainUI::kLevelStep;
constexpr float kListScale = std::min(1.0f, kListFits / kListHeight);
constexpr eng::Vec2 kLevelButton{640, 140};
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

    fromTable(makeLabel(menu, "Title", {-560, 400}, {760, 140}, "", 88, palette::kLight), "Title");
    // Exit is the last row; the settings button (made after the level list, so that MainUI's set-up
    // does not take it for a main button) stands above it.
    const char* keys[] = {"MenuStart", "MenuLevels", "MenuExit"};
    const float rows[] = {170, -20, -400};
    for (int i = 0; i < 3; ++i) {
        auto& b = makeButton(menu, std::string("Main") + std::to_string(i), {-560, rows[i]}, kButtonSize);
        fromTable(labelOf(b), keys[i]);
    }

    auto& exitPanel = makePanel(menu, "ExitPanel", {40, -120}, {620, 520}, palette::kPanel);
    auto& ask = makeLabel(exitPanel, "Ask", {0, 160}, {560, 120}, "", 48);
    fromTable(ask, "MenuExitAsk");
    exitPanel.addComponent<eng::AccessiblePanel>().title = &ask;
    auto& cancel = makeButton(exitPanel, "Cancel", {0, 0}, {480, 130}, palette::kQuiet);
    fromTable(labelOf(cancel), "MenuExitCancel");
    auto& sure = makeButton(exitPanel, "Sure", {0, -170}, {480, 130});
    fromTable(labelOf(sure), "MenuExitSure");

    // The panel's centre is the middle of the column; MainUI's set-up spaces the rows.
    auto& list = makeRect(menu, "SelectPanel", {620, 0}, {kLevelButton.x + 40, kListHeight}, {0.5f, 0.5f});
    list.transform().setLocalScale({kListScale, kListScale, 1});
    for (int n = 0; n < kLevelCount; ++n) {
        makeButton(list, "Level" + std::to_string(n), {0, (kListHeight - MainUI::kLevelStep) / 2},
                   kLevelButton);
    }
    auto& settings = makeButton(menu, "Settings", {-560, -210}, kButtonSize);
    fromTable(labelOf(settings), "MenuSettings");
    menu.editorSetupAll();
    makeSettingsPanel(scene, settings);
}

}  // namespace rb::scenes
