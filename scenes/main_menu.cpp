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
// At the large text size the four columns do not fit the 1920 units: the exit question takes the list's
// place (one shows at a time there), the main column moves to the edge, and rows spread to keep the
// gap between grown buttons.
constexpr float kMainXLarge = -660;
constexpr float kRowPitchLarge = kMinTarget * 1.25f + 27;
constexpr float kTitleYLarge = 442;
constexpr float kListColumnsXLarge[kListColumns] = {-394, 192};  // from the list's centre
constexpr float kExitXLarge = kListX - 101;                      // over the middle of the list
// The list's five grown rows fill the height: a little lower, for a finger's gap under the banner.
constexpr float kListDropLarge = -13;
// The main column's rows under the title: start, list, settings, exit.
constexpr float mainRowLarge(int row) {
    return kTitleYLarge - 140 * 1.25f / 2 - kRowPitchLarge + kMinTarget * 1.25f / 2 -
           kRowPitchLarge * float(row);
}

// Moves a widget to its place at the large text size.
void largeAt(eng::GameObject& go, eng::Vec2 normal, eng::Vec2 large) {
    go.getComponent<eng::RectTransform>()->largeTextShift = large - normal;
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

    auto& title = makeLabel(menu, "Title", {kMainX, 400}, {500, 140}, "", 80, palette::kLight);
    fromTable(title, "Title");
    largeAt(title.gameObject(), {kMainX, 400}, {kMainXLarge, kTitleYLarge});
    // Exit is the last row; the settings button (made after the level list, so that MainUI's set-up
    // does not take it for a main button) stands above it.
    const char* keys[] = {"MenuStart", "MenuLevels", "MenuExit"};
    const float rows[] = {160, -40, -440};
    const int largeRows[] = {0, 1, 3};
    for (int i = 0; i < 3; ++i) {
        auto& b = makeButton(menu, std::string("Main") + std::to_string(i), {kMainX, rows[i]}, kMainButton);
        fromTable(labelOf(b), keys[i]);
        largeAt(b.gameObject(), {kMainX, rows[i]}, {kMainXLarge, mainRowLarge(largeRows[i])});
    }

    // The question stands between the main buttons and the list: both may be open at once.
    auto& exitPanel = makePanel(menu, "ExitPanel", {kExitX, -120}, {460, 600}, palette::kPanel);
    largeAt(exitPanel, {kExitX, -120}, {kExitXLarge, 0});
    exitPanel.getComponent<eng::RectTransform>()->largeTextResize = {140, 160};
    auto& ask = makeLabel(exitPanel, "Ask", {0, 180}, {420, 160}, "", 48);
    fromTable(ask, "MenuExitAsk");
    largeAt(ask.gameObject(), {0, 180}, {0, 220});
    exitPanel.addComponent<eng::AccessiblePanel>().title = &ask;
    auto& cancel = makeButton(exitPanel, "Cancel", {0, 0}, {400, kMinTarget}, palette::kQuiet);
    fromTable(labelOf(cancel), "MenuExitCancel");
    auto& sure = makeButton(exitPanel, "Sure", {0, -190}, {400, kMinTarget});
    fromTable(labelOf(sure), "MenuExitSure");
    largeAt(sure.gameObject(), {0, -190}, {0, -230});

    auto& list = makeRect(menu, "SelectPanel", {kListX, 0}, kListSize, {0.5f, 0.5f});
    // The longest name keeps to one line with room at its ends.
    for (int n = 0; n < kLevelCount; ++n)
        labelOf(makeButton(list, "Level" + std::to_string(n), {0, 0}, kLevelButton)).fontSize = 44;
    auto& settings = makeButton(menu, "Settings", {kMainX, -240}, kMainButton);
    fromTable(labelOf(settings), "MenuSettings");
    largeAt(settings.gameObject(), {kMainX, -240}, {kMainXLarge, mainRowLarge(2)});
    menu.editorSetupAll();
    // Down the first column, then the second.
    for (int n = 0; n < kLevelCount; ++n) {
        int col = n / kListRows, r = n % kListRows;
        const float fromMiddle = float(kListRows - 1) / 2.0f - float(r);
        const eng::Vec2 at{(float(col) - (kListColumns - 1) / 2.0f) * kListColumnStep,
                           fromMiddle * kListRowStep};
        eng::GameObject& b = *list.children()[std::size_t(n)];
        b.transform().setLocalPosition({at.x, at.y, 0});
        largeAt(b, at, {kListColumnsXLarge[col], fromMiddle * kRowPitchLarge + kListDropLarge});
    }
    makeSettingsPanel(scene, settings);
}

}  // namespace rb::scenes
