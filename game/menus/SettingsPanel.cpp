/*
 * Runs the settings panel: start wires the buttons, hides the panel and fills it, and the handlers
 * then react to presses. A handler that changes a setting passes it to PlayerSettings; for full
 * screen, reduced motion and language it turns to the engine or TextManager directly when that
 * service is absent. The panel keeps no copy of the settings, so refresh reads them again for the
 * labels, the spoken button names and the language marks. Language is the exception to the
 * pattern: its handler leaves the refresh to ReloadTexts.
 */
#include "menus/SettingsPanel.h"

#include <string>
#include <tuple>

#include "eng/application.h"
#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/reflect.h"
#include "eng/ui/widgets.h"
#include "present/AudioManager.h"
#include "present/PlayerSettings.h"
#include "present/Spoken.h"
#include "present/TextManager.h"
#include "shell/MatManager.h"

namespace rb {

namespace {

// The interface sound of the menus' small buttons; it also lets the player hear a new sound volume.
constexpr int kClickSound = 0;

// Gives an empty string while there is no text table, so callers need no check of their own.
std::string onOff(bool on) {
    return MatManager::Tex ? MatManager::Tex->GetTextForDictionary(on ? "SettingsOn" : "SettingsOff") : "";
}

void click() {
    // The audio component is looked up on the settings service's own object, so without that
    // service the press is silent.
    if (auto* s = PlayerSettings::Current.get())
        if (auto* audio = s->gameObject().getComponent<AudioManager>()) audio->UISound(kClickSound);
}

// A scene opened without the boot scene has no settings service; the panel then shows the defaults and
// changes only the language.
SettingsValues shown() {
    // Returns a copy: handlers must call it again after a setter to see the new value.
    return PlayerSettings::Current ? PlayerSettings::Current->values : SettingsValues{};
}

}  // namespace

void SettingsPanel::start() {
    auto on = [this](eng::Ref<eng::Button>& b, const char* key, auto fn) {
        // A button the scene leaves unset is skipped, so a menu may carry only some of the rows.
        if (b) b->onClick.subscribe(this, key, fn);
    };
    on(openBtn, "open", [this] { OnClickOpen(); });
    on(closeBtn, "close", [this] { OnClickClose(); });
    on(musicDown, "musicDown", [this] { OnClickMusic(-1); });
    on(musicUp, "musicUp", [this] { OnClickMusic(+1); });
    on(soundDown, "soundDown", [this] { OnClickSound(-1); });
    on(soundUp, "soundUp", [this] { OnClickSound(+1); });
    on(muteBtn, "mute", [this] { OnClickMute(); });
    on(fullscreenBtn, "fullscreen", [this] { OnClickFullscreen(); });
    on(motionBtn, "motion", [this] { OnClickMotion(); });
    on(textSizeBtn, "textSize", [this] { OnClickTextSize(); });
    for (std::size_t i = 0; i < languageBtn.size(); ++i) {
        auto& b = languageBtn[i];
        // Skipping an empty slot keeps the index, so button i still stands for kLanguages[i].
        if (!b) continue;
        b->onClick.subscribe(this, "language", [this, i] { OnClickLanguage(int(i)); });
        // A button beyond the language list keeps the label it has; with two languages, index 2 is
        // not labelled here and its press is dropped by OnClickLanguage.
        if (auto* label = b->gameObject().getComponentInChildren<eng::Text>(true);
            label && i < std::size(kLanguages))
            label->text = std::string(languageOwnName(kLanguages[i]));
    }
    if (panel) panel->setActive(false);
    refresh();
}

// The On/Off words and the spoken names come from the text table, so they must be built again
// after a language change. This also moves the mark to the newly chosen language button.
void SettingsPanel::ReloadTexts() {
    refresh();
}

void SettingsPanel::refresh() {
    // One copy serves the whole pass, so a row's label and its spoken name agree.
    const SettingsValues v = shown();
    if (musicValue) musicValue->text = std::to_string(v.musicVolume);
    if (soundValue) soundValue->text = std::to_string(v.soundVolume);
    if (muteValue) muteValue->text = onOff(v.mute);
    // Full screen and reduced motion are asked of the engine, not taken from the stored values, so
    // the labels show what is in force.
    if (fullscreenValue) fullscreenValue->text = onOff(eng::Application::fullscreen());
    if (motionValue) motionValue->text = onOff(eng::Application::reducedMotion());
    if (textSizeValue && MatManager::Tex)
        textSizeValue->text =
            MatManager::Tex->GetTextForDictionary(v.largeText ? "SettingsTextLarge" : "SettingsTextNormal");
    // "-", "+" and a bare "On" say little to a screen reader: each is called by its row as well.
    auto name = [](const eng::Ref<eng::Button>& b, std::string text) {
        if (b) b->accessibleName = std::move(text);
    };
    for (auto [row, value, down, up] : {std::tuple{"SettingsMusic", v.musicVolume, &musicDown, &musicUp},
                                        {"SettingsSound", v.soundVolume, &soundDown, &soundUp}}) {
        // For a music volume of 7 this is the spoken SettingsMusic text followed by " 7"; SayLower
        // and SayHigher each take it as their argument.
        const std::string shownRow = SpokenText(row) + " " + std::to_string(value);
        name(*down, SpokenText("SayLower", {shownRow}));
        name(*up, SpokenText("SayHigher", {shownRow}));
    }
    name(muteBtn, SpokenText("SayTile", {SpokenText("SettingsMute"), onOff(v.mute)}));
    name(fullscreenBtn,
         SpokenText("SayTile", {SpokenText("SettingsFullscreen"), onOff(eng::Application::fullscreen())}));
    name(motionBtn,
         SpokenText("SayTile", {SpokenText("SettingsMotion"), onOff(eng::Application::reducedMotion())}));
    // Reuses the label written earlier in this pass, so it must stay after that assignment.
    if (textSizeValue)
        name(textSizeBtn, SpokenText("SayTile", {SpokenText("SettingsTextSize"), textSizeValue->text}));
    const Language current = TextManager::CurrentLanguage();
    // Stops at the shorter of the two lists, so neither a missing nor a surplus button is indexed
    // out of range.
    for (std::size_t i = 0; i < languageBtn.size() && i < std::size(kLanguages); ++i)
        if (languageBtn[i])
            if (auto* face = languageBtn[i]->gameObject().getComponent<eng::Image>())
                face->color = kLanguages[i] == current ? chosenFace : otherFace;
}

void SettingsPanel::OnClickOpen() {
    eng::Log::info("Settings open.");
    click();
    refresh();  // full screen may have changed by key since the panel was last shown
    if (panel) panel->setActive(true);
}

void SettingsPanel::OnClickClose() {
    eng::Log::info("Settings close.");
    click();
    if (panel) panel->setActive(false);
}

// Direction is -1 or +1, one kVolumeStep either way. The sum is not bounded here, so the log and
// the label read the stored volume back instead of repeating the request.
void SettingsPanel::OnClickMusic(int direction) {
    if (auto* s = PlayerSettings::Current.get())
        s->SetMusicVolume(s->values.musicVolume + direction * PlayerSettings::kVolumeStep);
    eng::Log::info("Music volume " + std::to_string(shown().musicVolume) + ".");
    click();
    refresh();
}

void SettingsPanel::OnClickSound(int direction) {
    if (auto* s = PlayerSettings::Current.get())
        s->SetSoundVolume(s->values.soundVolume + direction * PlayerSettings::kVolumeStep);
    eng::Log::info("Sound volume " + std::to_string(shown().soundVolume) + ".");
    // Must follow the setter, or the click would be heard at the old volume.
    click();
    refresh();
}

void SettingsPanel::OnClickMute() {
    if (auto* s = PlayerSettings::Current.get()) s->SetMute(!s->values.mute);
    eng::Log::info(std::string("Mute ") + (shown().mute ? "on." : "off."));
    click();
    refresh();
}

void SettingsPanel::OnClickFullscreen() {
    // Toggles from the engine's state, because full screen can also change by key and a remembered
    // value could be out of date.
    const bool on = !eng::Application::fullscreen();
    if (auto* s = PlayerSettings::Current.get())
        s->SetFullscreen(on);
    else
        eng::Application::setFullscreen(on);
    eng::Log::info(std::string("Full screen ") + (on ? "on." : "off."));
    click();
    refresh();
}

void SettingsPanel::OnClickLanguage(int i) {
    // Checked before the cast below: a negative index would turn into a huge unsigned one.
    if (i < 0 || i >= int(std::size(kLanguages))) return;
    const Language l = kLanguages[std::size_t(i)];
    eng::Log::info("Language " + std::string(languageCode(l)) + ".");
    click();
    // Choosing the language already in use ends with the click, which spares a reload of every
    // label.
    if (l == TextManager::CurrentLanguage()) return;
    if (auto* s = PlayerSettings::Current.get())
        s->SetLanguage(l);
    else
        TextManager::SwitchLanguage(l);
}

void SettingsPanel::OnClickMotion() {
    const bool on = !eng::Application::reducedMotion();
    if (auto* s = PlayerSettings::Current.get())
        s->SetReducedMotion(on);
    else
        eng::Application::setReducedMotion(on);
    eng::Log::info(std::string("Reduced motion ") + (on ? "on." : "off."));
    click();
    refresh();
}

void SettingsPanel::OnClickTextSize() {
    const bool large = !shown().largeText;
    // Text size has no engine fallback as full screen does: without the service, refresh shows the
    // default again.
    if (auto* s = PlayerSettings::Current.get()) s->SetLargeText(large);
    eng::Log::info(std::string("Text size ") + (large ? "large." : "normal."));
    click();
    refresh();
}

void SettingsPanel::reflect(eng::Reflector& r) {
    RB_REF(r, openBtn);
    RB_REF(r, panel);
    // KeyShortcuts reaches this button through the text "SettingsPanel.closeBtn", so renaming the
    // field means changing that string too.
    RB_REF(r, closeBtn);
    RB_REF(r, musicDown);
    RB_REF(r, musicUp);
    RB_REF(r, musicValue);
    RB_REF(r, soundDown);
    RB_REF(r, soundUp);
    RB_REF(r, soundValue);
    RB_REF(r, muteBtn);
    RB_REF(r, muteValue);
    RB_REF(r, fullscreenBtn);
    RB_REF(r, fullscreenValue);
    RB_REF(r, motionBtn);
    RB_REF(r, motionValue);
    RB_REF(r, textSizeBtn);
    RB_REF(r, textSizeValue);
    RB_LIST(r, languageBtn);
}

}  // namespace rb
