#pragma once
// SceneSytem: the in-level system menu. The system button, labelled with the level's name, opens a
// panel to close it again, leave to the main menu, or jump to the next level (offered only in levels
// the player has already passed beyond).
#include <cstdint>

#include "eng/component.h"
#include "eng/event.h"
#include "eng/object.h"
#include "present/ILocalized.h"

namespace eng {
class Button;
class GameObject;
}  // namespace eng

namespace rb {

class SceneSytem : public eng::Component, public ILocalized {
    RB_COMPONENT(SceneSytem)
public:
    std::int32_t setSceneNumber = 0;  // this level's number, set in the scene
    eng::Ref<eng::GameObject> mainPanel;
    eng::Ref<eng::Button> sysBtn;
    eng::Ref<eng::Button> cancelBtn;
    eng::Ref<eng::Button> outBtn;
    eng::Ref<eng::Button> jumpBtu;
    bool closeJump = false;  // set in the scene: never offer the jump here
    eng::Event<> SoundHit;
    eng::Event<> SoundPage;

    void start() override;
    // The system button's level name and the jump button's label.
    void ReloadTexts() override;
    void editorSetup() override;
    void reflect(eng::Reflector& r) override;

    void OnClickSystem();
    void OnClickCancel();
    void OnClickOutToMain();
    // Starts the next level; also called by the level-end panels of the level.
    void NextScene();
    void OnClickSound(int v);
};

}  // namespace rb
