#include "level_scene.h"

#include <string>

#include "eng/game_object.h"
#include "eng/render.h"
#include "eng/ui/ui.h"
#include "menus/SceneSytem.h"
#include "menus/ViewReset.h"
#include "prefabs/palette.h"
#include "present/TextManager.h"
#include "settings_menu.h"
#include "shell/LevelCatalogue.h"
#include "shell/MatManager.h"
#include "shell/Setting.h"
#include "sim/GetMaterial.h"
#include "ui_kit.h"

namespace rb::scenes {

eng::GameObject& makeRegistry(eng::Scene& scene) {
    auto& go = scene.createObject("Registry");
    go.addComponent<MatManager>();
    // Every scene makes balls the same way: the shared ball template and bit materials.
    prefabs::fillMaterials(go.addComponent<GetMaterial>());
    go.addComponent<Setting>();
    go.addComponent<TextManager>();
    return go;
}

namespace {

// The system menu: child 0 the system button (top left, the level's name), child 1 the panel with
// close, out-to-menu and next-level buttons.
SceneSytem& makeSystemMenu(eng::Scene& scene, int level, bool closeJump) {
    auto& canvas = makeCanvas(scene, "SystemCanvas", 10);
    auto& root = makeFill(canvas, "SceneSytem");
    auto& sys = root.addComponent<SceneSytem>();
    sys.setSceneNumber = level;
    sys.closeJump = closeJump || level == kLevelCount - 1;  // no level comes after the last

    auto& sysBtn =
        makeButton(root, "SysBtn", {24 + 210, kTopRowY}, {420, kMinTarget}, palette::kQuiet, {0, 1});
    sysBtn.gameObject().getComponent<eng::RectTransform>()->largeTextShift = {0, kTopRowLargeDrop};
    // A menu mark keeps the button readable as the menu where the level's name is not shown.
    for (int i = -1; i <= 1; ++i) {
        auto& bar =
            makePanel(sysBtn.gameObject(), "MenuMark", {44, 14.0f * i}, {40, 6}, palette::kInk, {0, 0.5f});
        bar.getComponent<eng::Image>()->raycastTarget = false;
    }
    auto& label = labelOf(sysBtn);
    label.fontSize = kMinText;  // the longest level name fits on one line beside the mark
    auto& labelRect = *label.gameObject().getComponent<eng::RectTransform>();
    labelRect.sizeDelta = {-80, 0};
    labelRect.setAnchoredPosition({40, 0});
    auto& panel = makeFill(root, "MainPanel");
    panel.addComponent<eng::Image>().color = palette::kShade;  // covers the level while the menu is open
    panel.addComponent<eng::AccessiblePanel>().modal = true;
    constexpr float pitch = kMinTarget + 2 * kMinGap;
    // Grown by the large text size the buttons keep a gap of a finger's margin: the rows spread.
    constexpr float spread = kMinTarget * 1.25f + 27 - pitch;
    auto& box = makePanel(panel, "Box", {0, 0}, {720, 4 * pitch + 2 * kMinGap}, palette::kPanel);
    box.getComponent<eng::RectTransform>()->largeTextResize = {0, 4 * spread};
    auto place = [&](eng::Button& b, float rows) -> eng::Button& {
        b.gameObject().getComponent<eng::RectTransform>()->largeTextShift = {0, rows * spread};
        return b;
    };
    auto& cancel = place(makeButton(box, "CancelBtn", {0, 1.5f * pitch}, kButtonSize, palette::kQuiet), 1.5f);
    fromTable(labelOf(cancel), "SysCancel");
    auto& out = place(makeButton(box, "OutBtn", {0, -0.5f * pitch}, kButtonSize), -0.5f);
    fromTable(labelOf(out), "SysOut");
    place(makeButton(box, "JumpBtn", {0, -1.5f * pitch}, kButtonSize), -1.5f);
    // After the four buttons SceneSytem takes by their order; shown second, above leaving.
    auto& settings =
        place(makeButton(box, "SettingsBtn", {0, 0.5f * pitch}, kButtonSize, palette::kQuiet), 0.5f);
    fromTable(labelOf(settings), "SysSettings");
    root.editorSetupAll();
    makeSettingsPanel(scene, settings);
    return sys;
}

// The button that brings the machine back into view, in the top row right of the tips, clear of them
// and of the table's column beside it grown by the large text size too (a level whose row is full
// moves it); the level's canvas's first child, so that whatever the level lays over its interface (a
// guide, the end card) covers it too.
eng::Button& makeViewReset(eng::GameObject& canvas) {
    auto& button =
        makeButton(canvas, "ViewReset", {175, kTopRowY}, {240, kMinTarget}, palette::kQuiet, {0.5f, 1});
    button.gameObject().getComponent<eng::RectTransform>()->largeTextShift = {0, kTopRowLargeDrop};
    fromTable(labelOf(button), "ViewReset");
    labelOf(button).fontSize = 44;
    button.gameObject().addComponent<ViewReset>().editorSetup();
    return button;
}

}  // namespace

LevelScene makeLevelScene(eng::Scene& scene, int level, bool closeJump) {
    LevelScene out;
    auto& cam = scene.createObject("Camera");
    out.camera = &cam.addComponent<eng::Camera>();
    out.registry = &makeRegistry(scene);
    out.materials = out.registry->getComponent<GetMaterial>();
    out.setting = out.registry->getComponent<Setting>();
    out.canvas = &makeCanvas(scene, "Canvas");
    out.viewReset = &makeViewReset(*out.canvas);
    out.system = &makeSystemMenu(scene, level, closeJump);
    return out;
}

eng::SceneBuilder placeholderLevel(int level) {
    return [level](eng::Scene& scene) {
        LevelScene s = makeLevelScene(scene, level);
        makeLabel(*s.canvas, "Placeholder", {0, 0}, {1200, 200},
                  "第 " + std::to_string(level) + " 关正在建造中", 64, palette::kLight);
    };
}

}  // namespace rb::scenes
