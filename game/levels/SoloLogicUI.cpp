/*
 * Turns clicks on a gate level's panel into events the rest of the level listens to, and locks or
 * frees the buttons as a run proceeds. A and B flip a bit and raise InputEvent; Start raises
 * InputEvent, then StartEvent, and locks the inputs until ControlGame::PassEnd.
 * SoloScore::SceneEnd brings up the next and reset buttons, and the flag it carries decides
 * whether next leads to another table or out of the level. The first reset is raised at the end of
 * start(), so listeners that need it must have subscribed earlier.
 */
#include "levels/SoloLogicUI.h"

#include <string>

#include "eng/engine.h"
#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/reflect.h"
#include "eng/ui/widgets.h"
#include "levels/SoloScore.h"
#include "menus/SceneSytem.h"
#include "present/AudioManager.h"
#include "progress/Mission.h"
#include "shell/Manager.h"
#include "sim/ControlGame.h"

namespace rb {

namespace {

const char* trueFalse(bool v) {
    return v ? "True" : "False";
}

std::string activeSceneName() {
    return eng::engine().activeScene().name();
}

void setShown(const eng::Ref<eng::Button>& b, bool on) {
    if (b) b->gameObject().setActive(on);
}

// The system menu beside the panel (a child of the panel's parent); a level skeleton that keeps the menu
// on a canvas of its own has it elsewhere in the scene.
SceneSytem* findSystemMenu(const eng::GameObject& panel) {
    if (const eng::GameObject* parent = panel.parent())
        for (const auto& child : parent->children())
            if (auto* s = child->getComponentInChildren<SceneSytem>(true)) return s;
    // Inactive objects are searched too, so a menu that is closed at the moment is still found.
    auto all = eng::engine().findAll<SceneSytem>(true);
    return all.empty() ? nullptr : all.front();
}

}  // namespace

void SoloLogicUI::editorSetup() {
    BitByte::editorSetup();
    auto buttons = gameObject().getComponentsInChildren<eng::Button>(true);
    // The buttons are assigned by their order in the subtree, so this list must match the panel's
    // hierarchy; fields beyond the last button found become null.
    eng::Ref<eng::Button>* fields[] = {&resetBtu, &A_Btu, &B_Btu, &startBtu, &nextSceneBtu, &resetSceneBtu};
    for (std::size_t i = 0; i < std::size(fields); ++i)
        *fields[i] = i < buttons.size() ? buttons[i] : nullptr;
    // This order differs from the one above: ButtonInteractable() pairs shadow 0 with A, 1 with B,
    // 2 with start and 3 with reset.
    const eng::Ref<eng::Button>* shadowed[] = {&A_Btu, &B_Btu, &startBtu, &resetBtu};
    for (std::size_t i = 0; i < btuShadow.size(); ++i)
        btuShadow[i] = *shadowed[i] ? (*shadowed[i])->gameObject().getComponent<eng::Shadow>() : nullptr;
}

void SoloLogicUI::start() {
    eng::Log::info(activeSceneName() + "<color=#00CC00> open scene.</color>");
    if (resetBtu) resetBtu->onClick.subscribe(this, &SoloLogicUI::ResetThePass);
    if (A_Btu) A_Btu->onClick.subscribe(this, &SoloLogicUI::OnClickA);
    if (B_Btu) B_Btu->onClick.subscribe(this, &SoloLogicUI::OnClickB);
    if (startBtu) startBtu->onClick.subscribe(this, &SoloLogicUI::OnClickStart);
    if (nextSceneBtu) nextSceneBtu->onClick.subscribe(this, &SoloLogicUI::OnClickNextScene);
    if (resetSceneBtu) resetSceneBtu->onClick.subscribe(this, &SoloLogicUI::OnClickResetScene);

    ControlGame::PassEnd.subscribe(this, &SoloLogicUI::PassEndAction);
    SoloScore::SceneEnd.subscribe(this, &SoloLogicUI::SceneEndAction);
    InputEvent.subscribe(this, &SoloLogicUI::OnClickSoundInput);
    // A lambda has no method to be identified by, so it is subscribed under a name that
    // OnClearEvents() uses to remove it.
    StartEvent.subscribe(this, "startSound", [this] { OnClickSound(3); });
    if (Manager::Mis) Manager::Mis->ClearEvents.subscribe(this, &SoloLogicUI::OnClearEvents);

    OnClickResetScene();
}

void SoloLogicUI::OnClickResetScene() {
    eng::Log::info(displayString() + " <color=#00AA00>Reset scene. Have min scene </color>" +
                   trueFalse(haveMinScene));
    // ResetScene goes out before the ResetEvent that ResetThePass() raises, so listeners have
    // restarted the level as a whole before they set up a fresh pass.
    ResetScene.raise();
    ResetThePass();
}

void SoloLogicUI::ResetThePass() {
    eng::Log::info(displayString() + " Reset the pass.");
    ResetEvent.raise();
    ButtonInteractable(true);
    // The bits go back to 0 without an InputEvent; listeners learn of the cleared inputs from
    // ResetEvent alone.
    a = false;
    b = false;
    TextAndImageShow(1, a);
    TextAndImageShow(2, b);
    setShown(nextSceneBtu, false);
    setShown(resetSceneBtu, false);
}

void SoloLogicUI::OnClickA() {
    a = !a;
    // Raised with both bits, the flipped one and the one left as it was, so a listener needs no
    // memory of the other input.
    InputEvent.raise(a, b);
    TextAndImageShow(1, a);
}

void SoloLogicUI::OnClickB() {
    b = !b;
    InputEvent.raise(a, b);
    TextAndImageShow(2, b);
}

void SoloLogicUI::OnClickStart() {
    // The inputs are sent again first, so a run started without touching A or B still has its
    // values, for example 0 and 0 right after a reset.
    InputEvent.raise(a, b);
    StartEvent.raise();
    ButtonInteractable(false);
}

void SoloLogicUI::PassEndAction() {
    ButtonInteractable(true);
}

void SoloLogicUI::SceneEndAction(bool x) {
    eng::Log::info(std::string("<color=#00AA00>Scene end. Have min scene </color>") +
                   trueFalse(haveMinScene));
    // Kept for OnClickNextScene(), which runs only when the player clicks.
    haveMinScene = x;
    setShown(nextSceneBtu, true);
    setShown(resetSceneBtu, true);
    // The inputs stay locked while the next and reset buttons are offered; ResetThePass() frees
    // them again.
    ButtonInteractable(false);
}

void SoloLogicUI::OnClickNextScene() {
    if (haveMinScene) {
        eng::Log::info(std::string("<color=#00AA00>Next scene. Have min scene </color>") + trueFalse(true));
        // Only ResetEvent is raised on this path; a ResetScene would ask for the whole level to
        // start over.
        ResetThePass();  // the scoring has already moved on to the next table
    } else {
        NextScene();
    }
}

void SoloLogicUI::NextScene() {
    eng::Log::info(activeSceneName() + "<color=#00CC00> Next scene. Have min scene </color>" +
                   trueFalse(haveMinScene));
    eng::Log::info("Next scene 未验证");
    // These events outlive the panel, so every remaining subscription is dropped before the next
    // scene loads; a listener left behind could be called after its object is gone.
    ClearAllEvent();
    if (SceneSytem* sys = findSystemMenu(gameObject()))
        sys->NextScene();
    else
        eng::Log::warning(displayString() + ": no SceneSytem in the scene to go on with");
}

void SoloLogicUI::ClearAllEvent() {
    InputEvent.clear();
    ResetEvent.clear();
    StartEvent.clear();
    ResetScene.clear();
}

void SoloLogicUI::OnClearEvents() {
    ControlGame::PassEnd.unsubscribe(this, &SoloLogicUI::PassEndAction);
    SoloScore::SceneEnd.unsubscribe(this, &SoloLogicUI::SceneEndAction);
    InputEvent.unsubscribe(this, &SoloLogicUI::OnClickSoundInput);
    StartEvent.unsubscribe(this, "startSound");
    if (Manager::Mis) Manager::Mis->ClearEvents.unsubscribe(this, &SoloLogicUI::OnClearEvents);
}

void SoloLogicUI::ButtonInteractable(bool x) {
    // With openReset the reset button is left out of the list, so locking the inputs during a run
    // does not touch it.
    if (openReset) {
        ButtonInteractable({A_Btu, B_Btu, startBtu}, {btuShadow[0], btuShadow[1], btuShadow[2]}, x);
    } else {
        ButtonInteractable({A_Btu, B_Btu, startBtu, resetBtu},
                           {btuShadow[0], btuShadow[1], btuShadow[2], btuShadow[3]}, x);
    }
}

// Only adapts the signature: the sound is the same whatever the bits are.
void SoloLogicUI::OnClickSoundInput(bool, bool) {
    OnClickSound(2);
}

void SoloLogicUI::OnClickSound(int x) {
    if (Manager::Audio) Manager::Audio->UISound(x);
}

void SoloLogicUI::reflect(eng::Reflector& r) {
    BitByte::reflect(r);
    RB_REF(r, resetBtu);
    RB_REF(r, A_Btu);
    RB_REF(r, B_Btu);
    RB_REF(r, startBtu);
    RB_REF(r, nextSceneBtu);
    RB_REF(r, resetSceneBtu);
    RB_LIST(r, btuShadow);
    RB_EVENT(r, InputEvent, true, true);
    RB_EVENT(r, ResetEvent, true, true);
    RB_EVENT(r, StartEvent, true, true);
    RB_EVENT(r, ResetScene, true, true);
}

}  // namespace rb
