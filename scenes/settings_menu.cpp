// Rows of name and control: music and sound volume (- value +), mute and full screen (a button showing
// on or off), the languages (one button each, named in their own script), and a close button.
#include "settings_menu.h"

#include <string>

#include "eng/game_object.h"
#include "eng/ui/ui.h"
#include "menus/SettingsPanel.h"
#include "present/Language.h"
#include "ui_kit.h"

namespace rb::scenes {

namespace {
constexpr float kRowTop = 260;
constexpr float kRowPitch = 130;
constexpr eng::Vec2 kRowSize{1040, 120};
constexpr int kTextSize = 44;

eng::GameObject& row(eng::GameObject& box, int i, const char* nameKey) {
    auto& r =
        makeRect(box, std::string("Row") + std::to_string(i), {0, kRowTop - kRowPitch * float(i)}, kRowSize);
    auto& name = tableLabel(r, "Name", {-270, 0}, {500, 110}, nameKey, kTextSize, palette::kInk);
    name.alignment = eng::TextAlign::MiddleLeft;
    return r;
}

// "-", the value, "+".
void stepper(eng::GameObject& r, eng::Ref<eng::Button>& down, eng::Ref<eng::Text>& value,
             eng::Ref<eng::Button>& up) {
    auto& d = makeButton(r, "Down", {90, 0}, {140, 110}, palette::kQuiet);
    labelOf(d).text = "-";
    down = &d;
    value = &makeLabel(r, "Value", {260, 0}, {180, 110}, "", kTextSize);
    auto& u = makeButton(r, "Up", {430, 0}, {140, 110}, palette::kQuiet);
    labelOf(u).text = "+";
    up = &u;
}

void toggle(eng::GameObject& r, eng::Ref<eng::Button>& button, eng::Ref<eng::Text>& value) {
    auto& b = makeButton(r, "Toggle", {260, 0}, {480, 110}, palette::kQuiet);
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
    auto& box = makePanel(shade, "Box", {0, 0}, {1160, 1000}, palette::kPanel);
    auto& named = shade.addComponent<eng::AccessiblePanel>();
    named.title = &tableLabel(box, "Title", {0, 410}, {1000, 110}, "SettingsTitle", 60, palette::kInk);
    named.modal = true;

    stepper(row(box, 0, "SettingsMusic"), panel.musicDown, panel.musicValue, panel.musicUp);
    stepper(row(box, 1, "SettingsSound"), panel.soundDown, panel.soundValue, panel.soundUp);
    toggle(row(box, 2, "SettingsMute"), panel.muteBtn, panel.muteValue);
    toggle(row(box, 3, "SettingsFullscreen"), panel.fullscreenBtn, panel.fullscreenValue);
    auto& languages = row(box, 4, "SettingsLanguage");
    for (std::size_t i = 0; i < std::size(kLanguages); ++i) {
        auto& b = makeButton(languages, "Language" + std::to_string(i), {140 + 250 * float(i), 0}, {230, 110},
                             palette::kQuiet);
        labelOf(b).fontSize = kTextSize;
        panel.languageBtn.emplace_back(&b);
    }
    auto& close = makeButton(box, "Close", {0, -400}, {480, 120});
    fromTable(labelOf(close), "SettingsClose");
    panel.closeBtn = &close;
    return panel;
}

}  // namespace rb::scenes
