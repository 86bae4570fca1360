// Rows of name and control in two columns: music and sound volume (- value +), mute and full screen (a
// button showing on or off); the languages (one button each, named in their own script), reduced motion
// and the text size (a button showing on or off, normal or large); and a close button under them. At the
// large text size the rows stand in three columns, each name above its controls.
#include "settings_menu.h"

#include <string>

#include "eng/game_object.h"
#include "eng/ui/ui.h"
#include "menus/SettingsPanel.h"
#include "present/Language.h"
#include "ui_kit.h"

namespace rb::scenes {

namespace {
// Two columns of rows, so that rows of a finger's height fit a phone held sideways, with a finger's gap
// between them; the close button takes the second column's last place, as four such rows and a button
// under them do not fit the box.
constexpr int kRowsPerColumn = 4;
constexpr float kRowTop = 310;
constexpr float kRowPitch = 190;
constexpr float kColumnPitch = 900;
constexpr eng::Vec2 kRowSize{860, kMinTarget};
constexpr int kTextSize = 44;
// At the large text size a grown name and its controls do not fit two columns side by side: the rows
// stand in three columns there, each name above its controls.
constexpr int kRowsPerColumnLarge = 3;
constexpr float kColumnPitchLarge = 640;
constexpr float kRowTopLarge = 273;
constexpr float kRowPitchLarge = 301;
constexpr float kNameYLarge = 95, kControlYLarge = -45;  // from the row's middle

// Moves a widget to its place at the large text size.
void largeAt(eng::GameObject& go, eng::Vec2 normal, eng::Vec2 large) {
    go.getComponent<eng::RectTransform>()->largeTextShift = large - normal;
}
void largeAt(eng::Button& b, eng::Vec2 normal, eng::Vec2 large) {
    largeAt(b.gameObject(), normal, large);
}

// Where row (or place) i stands, at the normal and at the large text size.
eng::Vec2 rowAt(int i) {
    return {kColumnPitch * (float(i / kRowsPerColumn) - 0.5f),
            kRowTop - kRowPitch * float(i % kRowsPerColumn)};
}
eng::Vec2 rowAtLarge(int i) {
    return {kColumnPitchLarge * float(i / kRowsPerColumnLarge - 1),
            kRowTopLarge - kRowPitchLarge * float(i % kRowsPerColumnLarge)};
}

eng::GameObject& row(eng::GameObject& box, int i, const char* nameKey) {
    auto& r = makeRect(box, std::string("Row") + std::to_string(i), rowAt(i), kRowSize);
    largeAt(r, rowAt(i), rowAtLarge(i));
    auto& name = tableLabel(r, "Name", {-250, 0}, {340, 140}, nameKey, kTextSize, palette::kInk);
    name.alignment = eng::TextAlign::MiddleLeft;
    largeAt(name.gameObject(), {-250, 0}, {0, kNameYLarge});
    // One line as wide as the controls under it.
    name.gameObject().getComponent<eng::RectTransform>()->largeTextResize = {140, -76};
    return r;
}

// "-", the value, "+".
void stepper(eng::GameObject& r, eng::Ref<eng::Button>& down, eng::Ref<eng::Text>& value,
             eng::Ref<eng::Button>& up) {
    auto& d = makeButton(r, "Down", {5, 0}, {kMinTarget, kMinTarget}, palette::kQuiet);
    labelOf(d).text = "-";
    largeAt(d, {5, 0}, {-200, kControlYLarge});
    down = &d;
    value = &makeLabel(r, "Value", {175, 0}, {150, 140}, "", kTextSize);
    largeAt(value->gameObject(), {175, 0}, {0, kControlYLarge});
    auto& u = makeButton(r, "Up", {345, 0}, {kMinTarget, kMinTarget}, palette::kQuiet);
    labelOf(u).text = "+";
    largeAt(u, {345, 0}, {200, kControlYLarge});
    up = &u;
}

void toggle(eng::GameObject& r, eng::Ref<eng::Button>& button, eng::Ref<eng::Text>& value) {
    auto& b = makeButton(r, "Toggle", {175, 0}, {490, kMinTarget}, palette::kQuiet);
    largeAt(b, {175, 0}, {0, kControlYLarge});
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
    box.getComponent<eng::RectTransform>()->largeTextResize = {60, 20};  // the whole screen
    auto& named = shade.addComponent<eng::AccessiblePanel>();
    named.title = &tableLabel(box, "Title", {0, 470}, {1000, 90}, "SettingsTitle", 60, palette::kInk);
    largeAt(named.title->gameObject(), {0, 470}, {0, 480});
    named.title->gameObject().getComponent<eng::RectTransform>()->largeTextResize = {0, -18};
    named.modal = true;

    stepper(row(box, 0, "SettingsMusic"), panel.musicDown, panel.musicValue, panel.musicUp);
    stepper(row(box, 1, "SettingsSound"), panel.soundDown, panel.soundValue, panel.soundUp);
    toggle(row(box, 2, "SettingsMute"), panel.muteBtn, panel.muteValue);
    toggle(row(box, 3, "SettingsFullscreen"), panel.fullscreenBtn, panel.fullscreenValue);
    auto& languages = row(box, 4, "SettingsLanguage");
    for (std::size_t i = 0; i < std::size(kLanguages); ++i) {
        const eng::Vec2 at{70 + 270 * float(i), 0};
        auto& b =
            makeButton(languages, "Language" + std::to_string(i), at, {210, kMinTarget}, palette::kQuiet);
        largeAt(b, at, {-150 + 300 * float(i), kControlYLarge});
        labelOf(b).fontSize = kTextSize;
        panel.languageBtn.emplace_back(&b);
    }
    toggle(row(box, 5, "SettingsMotion"), panel.motionBtn, panel.motionValue);
    toggle(row(box, 6, "SettingsTextSize"), panel.textSizeBtn, panel.textSizeValue);
    // The last place of the last column.
    const eng::Vec2 closeAt{kColumnPitch / 2, rowAt(kRowsPerColumn * 2 - 1).y};
    auto& close = makeButton(box, "Close", closeAt, {480, kMinTarget});
    largeAt(close, closeAt, rowAtLarge(7) + eng::Vec2{0, kControlYLarge});
    fromTable(labelOf(close), "SettingsClose");
    panel.closeBtn = &close;
    return panel;
}

}  // namespace rb::scenes
