#pragma once
// SettingsPanel: the player's settings, opened from a button of the main menu or of the in-level system
// menu: music and sound volume (down and up in steps), mute, full screen, the language (each named in
// its own script), reduced motion and the text size (normal or large). Every press applies at once and is
// kept in the settings file (PlayerSettings); a language change relabels the open scene and leaves the run as
// it is.
#include <vector>

#include "eng/component.h"
#include "eng/math.h"
#include "eng/object.h"
#include "present/ILocalized.h"

namespace eng {
class Button;
class GameObject;
class Text;
}  // namespace eng

namespace rb {

class SettingsPanel : public eng::Component, public ILocalized {
    RB_COMPONENT(SettingsPanel)
public:
    eng::Ref<eng::Button> openBtn;  // outside the panel: the menu's settings button
    eng::Ref<eng::GameObject> panel;
    eng::Ref<eng::Button> closeBtn;
    eng::Ref<eng::Button> musicDown, musicUp;
    eng::Ref<eng::Text> musicValue;
    eng::Ref<eng::Button> soundDown, soundUp;
    eng::Ref<eng::Text> soundValue;
    eng::Ref<eng::Button> muteBtn;
    eng::Ref<eng::Text> muteValue;
    eng::Ref<eng::Button> fullscreenBtn;
    eng::Ref<eng::Text> fullscreenValue;
    eng::Ref<eng::Button> motionBtn;
    eng::Ref<eng::Text> motionValue;
    eng::Ref<eng::Button> textSizeBtn;
    eng::Ref<eng::Text> textSizeValue;
    std::vector<eng::Ref<eng::Button>> languageBtn;  // one per language, in the order of kLanguages
    // The face of the language in use and of the others (scene data).
    eng::Color chosenFace = eng::Color::white();
    eng::Color otherFace = eng::Color::white();

    void start() override;
    void reflect(eng::Reflector& r) override;
    // The values shown and the language buttons' marks.
    void ReloadTexts() override;

    void OnClickOpen();
    void OnClickClose();
    void OnClickMusic(int direction);
    void OnClickSound(int direction);
    void OnClickMute();
    void OnClickFullscreen();
    void OnClickLanguage(int i);
    void OnClickMotion();
    void OnClickTextSize();

private:
    void refresh();
};

}  // namespace rb
