/*
 * Drives the in-level menu: it opens and closes a panel, returns to the main menu and can jump to
 * the next level. setSceneNumber ties it together, as it picks the button label, decides whether
 * the jump button shows, and gives the target of the jump. Scene changes go through Mission, and
 * without one those clicks only leave a warning. Every click raises its sound event before acting.
 */
#include "menus/SceneSytem.h"

#include <string>

#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/reflect.h"
#include "eng/ui/widgets.h"
#include "present/AudioManager.h"
#include "present/Spoken.h"
#include "present/TextManager.h"
#include "progress/Mission.h"
#include "shell/Manager.h"
#include "shell/MatManager.h"

namespace rb {

namespace {

// Null both for an unset button and for one without a text below it, so callers need only one
// test.
eng::Text* labelOf(const eng::Ref<eng::Button>& b) {
    return b ? b->gameObject().getComponentInChildren<eng::Text>(true) : nullptr;
}

}  // namespace

void SceneSytem::start() {
    if (sysBtn) sysBtn->onClick.subscribe(this, &SceneSytem::OnClickSystem);
    ReloadTexts();
    if (cancelBtn) cancelBtn->onClick.subscribe(this, &SceneSytem::OnClickCancel);
    if (outBtn) outBtn->onClick.subscribe(this, &SceneSytem::OnClickOutToMain);
    if (mainPanel) mainPanel->setActive(false);
    if (jumpBtu) {
        // The jump is offered only below the saved progress: with maxSave at 3, level 2 shows the
        // button and level 3 hides it.
        jumpBtu->onClick.subscribe(this, &SceneSytem::NextScene);
        // Without Mission (a level opened on its own) the button keeps its visibility from the scene.
        if (Manager::Mis) jumpBtu->gameObject().setActive(setSceneNumber < Manager::Mis->maxSave);
        // Comes after the progress test so that closeJump wins whatever the progress is.
        if (closeJump) jumpBtu->gameObject().setActive(false);
    }
    SoundHit.subscribe(this, "sound0", [this] { OnClickSound(0); });
    SoundPage.subscribe(this, "sound1", [this] { OnClickSound(1); });
}

void SceneSytem::ReloadTexts() {
    // The order matters: the label gets its level name, the last level clears it, and only then is
    // the spoken name built from what is left. An empty label is thus spoken as the plain menu
    // phrase. Without a text manager the label keeps its text from the scene, except on the last
    // level.
    if (auto* label = labelOf(sysBtn)) {
        if (MatManager::Tex) label->text = MatManager::Tex->GetMainSelectMenu(setSceneNumber);
        if (setSceneNumber == Mission::maxSceneSet)
            label->text.clear();  // the last level shows the mark alone
        // The mark says "menu" to the eye; a screen reader says it in words.
        sysBtn->accessibleName =
            label->text.empty() ? SpokenText("SayMenu") : SpokenText("SayMenuOf", {label->text});
    }
    if (auto* label = labelOf(jumpBtu); label && MatManager::Tex)
        label->text = MatManager::Tex->GetTextForDictionary("ADSign0");
}

void SceneSytem::OnClickSystem() {
    SoundHit.raise();
    if (mainPanel) mainPanel->setActive(true);
}

void SceneSytem::OnClickCancel() {
    SoundHit.raise();
    if (mainPanel) mainPanel->setActive(false);
}

void SceneSytem::OnClickOutToMain() {
    // Raised first, because the call below leaves the level.
    SoundPage.raise();
    if (Manager::Mis)
        Manager::Mis->GoToMainUIScene();
    else
        eng::Log::warning(displayString() + ": no Mission (the level was opened without the boot scene)");
}

void SceneSytem::NextScene() {
    SoundPage.raise();
    eng::Log::info(std::to_string(setSceneNumber));
    if (Manager::Mis)
        Manager::Mis->GoToPlayScene(setSceneNumber + 1);
    else
        eng::Log::warning(displayString() + ": no Mission (the level was opened without the boot scene)");
}

void SceneSytem::OnClickSound(int v) {
    if (Manager::Audio) Manager::Audio->UISound(v);
}

void SceneSytem::editorSetup() {
    // The panel must be the second child of this object.
    mainPanel = gameObject().child(1);
    auto buttons = gameObject().getComponentsInChildren<eng::Button>(true);
    eng::Ref<eng::Button>* fields[] = {&sysBtn, &cancelBtn, &outBtn, &jumpBtu};
    // Buttons are assigned in hierarchy order: system, cancel, out, jump. With three buttons
    // jumpBtu becomes null, and start then skips its wiring. Inactive buttons count too, so a
    // hidden panel does not shift the order.
    for (std::size_t i = 0; i < 4; ++i) *fields[i] = i < buttons.size() ? buttons[i] : nullptr;
}

void SceneSytem::reflect(eng::Reflector& r) {
    RB_REF(r, mainPanel);
    RB_REF(r, sysBtn);
    RB_REF(r, cancelBtn);
    RB_REF(r, outBtn);
    RB_REF(r, jumpBtu);
    RB_EVENT(r, SoundHit, true, false);
    RB_EVENT(r, SoundPage, true, false);
}

}  // namespace rb
