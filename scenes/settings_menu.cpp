// Rows of name and control in two columns: music and sound volume (- value +), mute and full screen (a
// button showing on or off); the languages (one button each, named in their own script), reduced motion
// and the text size (a button showing on or off, normal or large); and a close button under them. Rows
// and buttons leave a quarter of their size free around them, the room they grow into at the large text
// size.
#include "settings_menu.h"

#include <string>

#include "eng/game_object.h"
#include "eng/ui/ui.h"
#include "menus/SettingsPanel.h"
#include "present/Language.h"
#include "ui_kit.h"

namespace rb::scenes {

namespace {
// Two columns of rows, so that rows of a finger's height fit a phone held sideways. The pitch leaves the
// quarter a row grows by at the large text size; the close button takes the second column's last place,
// as four such rows and a button under them do not fit the box.
constexpr int kRowsPerColumn = 4;
constexpr float kRowTop = 310;
constexpr float kRowPitch = 190;
constexpr float kColumnPitch = 900;
constexpr eng::Vec2 kRowSize{860, kMinTarget};
constexpr int kTextSize = 44;

eng::GameObject& row(eng::GameObject& box, int i, const char* nameKey) {
    const float x = kColumnPitch * (float(i / kRowsPerColumn) - 0.5f);
    const float y = kRowTop - kRowPitch * float(i % kRowsPerColumn);
    auto& r = makeRect(box, std::string("Row") + std::to_string(i), {x, y}, kRowSize);
    auto& name = tableLabel(r, "Name", {-250, 0}, {340, 140}, nameKey, kTextSize, palette::kInk);
    name.alignment = eng::TextAlign::MiddleLeft;
    return r;
}

// "-", the value, "+".
void stepper(eng::GameObject& r, eng::Ref<eng::Button>& down, eng::Ref<eng::Text>& value,
             eng::Ref<eng::Button>& up) {
    auto& d = makeButton(r, "Down", {5, 0}, {kMinTarget, kMinTarget}, palette::kQuiet);
    labelOf(d).text = "-";
    down = &d;
    value = &makeLabel(r, "Value", {175, 0}, {150, 140}, "", kTextSize);
    auto& u = makeButton(r, "Up", {345, 0}, {kMinTarget, kMinTarget}, palette::kQuiet);
    labelOf(u).text = "+";
    up = &u;
}

void toggle(eng::GameObject& r, eng::Ref<eng::Button>& button, eng::Ref<eng::Text>& value) {
    auto& b = makeButton(r, "Toggle", {175, 0}, {490, kMinTarget}, palette::kQuiet);
    button = &b;
    value = &labelOf(b);
    value->fontSize = kTextSize;
}
}  // namespace

SettingsPanel& makeSettingsPanel(eng::Scene& scene, eng::Button& openButton) {
    auto& canvas = makeCanvas(scene, "SettingsCanvas", 20);
    auto& root = makeFill(canvas, "SettingsPanel");
    auto& panel = root.addComponent<SettingsPanel>();
    panel.openBtn = &openButton;
    panel.chosenFace = palette::kButton;
    panel.otherFace = palette::kQuiet;

    auto& shade = makeFill(root, "Shade");
    shade.addComponent<eng::Image>().color = palette::kShade;  // the menu or level under it takes no press
    panel.panel = &shade;
    auto& box = makePanel(shade, "Box", {0, 0}, {1860, 1060}, palette::kPanel);
    auto& named = shade.addComponent<eng::AccessiblePanel>();
    named.title = &tableLabel(box, "Title", {0, 470}, {1000, 90}, "SettingsTitle", 60, palette::kInk);
    named.modal = true;

    stepper(row(box, 0, "SettingsMusic"), panel.musicDown, panel.musicValue, panel.musicUp);
    stepper(row(box, 1, "SettingsSound"), panel.soundDown, panel.soundValue, panel.soundUp);
    toggle(row(box, 2, "SettingsMute"), panel.muteBtn, panel.muteValue);
    toggle(row(box, 3, "SettingsFullscreen"), panel.fullscreenBtn, panel.fullscreenValue);
    auto& languages = row(box, 4, "SettingsLanguage");
    for (std::size_t i = 0; i < std::size(kLanguages); ++i) {
        auto& b = makeButton(languages, "Language" + std::to_string(i), {70 + 270 * float(i), 0},
                             {210, kMinTarget}, palette::kQuiet);
        labelOf(b).fontSize = kTextSize;
        panel.languageBtn.emplace_back(&b);
    }
    toggle(row(box, 5, "SettingsMotion"), panel.motionBtn, panel.motionValue);
    toggle(row(box, 6, "SettingsTextSize"), panel.textSizeBtn, panel.textSizeValue);
    auto& close = makeButton(box, "Close", {kColumnPitch / 2, kRowTop - kRowPitch * (kRowsPerColumn - 1)},
                             {480, kMinTarget});
    fromTable(labelOf(close), "SettingsClose");
    panel.closeBtn = &close;
    return panel;
}

}  // namespace rb::scenes
