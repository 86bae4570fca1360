/*
 * Runs the main menu: a click is turned into the button's position in its list, and that position
 * selects the action or the level. The click sound is raised first, then the action shows or hides
 * a panel or asks Mission to change scene or quit. Because positions carry the meaning, the order
 * of mainBtn and sclectBtn must match the switch and the level catalogue. The exit question and
 * the level list may be open together only at normal text size.
 */
#include "menus/MainUI.h"

#include <algorithm>

#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/reflect.h"
#include "eng/ui/ui_system.h"
#include "eng/ui/widgets.h"
#include "present/AudioManager.h"
#include "present/TextManager.h"
#include "progress/Mission.h"
#include "shell/Manager.h"
#include "shell/MatManager.h"

namespace rb {

namespace {

// Gives -1 for a button no longer in the list; both click handlers treat that as no action.
int positionOf(const std::vector<eng::Ref<eng::Button>>& list, const eng::Ref<eng::Button>& b) {
    auto it = std::find(list.begin(), list.end(), b);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// The menu is reached through the boot scene; opened on its own (--scene 1) it has nothing to call.
Mission* mission(const eng::Component& who) {
    // Callers must test the result: without a Mission the click leaves a warning and does nothing
    // more.
    if (!Manager::Mis)
        eng::Log::warning(who.displayString() + ": no Mission (the menu was opened without the boot scene)");
    return Manager::Mis.get();
}

}  // namespace

void MainUI::start() {
    // Positions are looked up at click time, so a list changed later still clicks right.
    for (auto& b : mainBtn) {
        if (!b) continue;
        // The button is captured as a copy, because b refers to a slot of the list and that slot
        // may later hold another button or be gone.
        b->onClick.subscribe(this, "main", [this, ref = b] { OnClickMainButton(positionOf(mainBtn, ref)); });
    }
    for (auto& b : sclectBtn) {
        if (!b) continue;
        b->onClick.subscribe(this, "level",
                             [this, ref = b] { OnClickSclectButton(positionOf(sclectBtn, ref)); });
    }
    ReloadTexts();
    for (auto& b : sclectBtn)
        if (b) b->interactable = true;
    // Both panels start closed, whatever state the scene was saved in.
    if (ExitPanel) ExitPanel->setActive(false);
    if (selectPanel) selectPanel->setActive(false);
    SoundHit.subscribe(this, "sound0", [this] { OnClickSound(0); });
    SoundPage.subscribe(this, "sound1", [this] { OnClickSound(1); });
}

void MainUI::ReloadTexts() {
    // The button's position is also the number of the level name, so the loop stops at the shorter
    // of the list and the catalogue. Empty slots are skipped without shifting the later numbers.
    for (int n = 0; n < static_cast<int>(sclectBtn.size()) && n < kLevelButtons; ++n) {
        auto& b = sclectBtn[std::size_t(n)];
        if (!b) continue;
        if (auto* label = b->gameObject().getComponentInChildren<eng::Text>(true); label && MatManager::Tex)
            label->text = MatManager::Tex->GetMainSelectMenu(n);
    }
}

void MainUI::OnClickMainButton(int v) {
    // Raised before the switch, since some of the actions leave this scene.
    SoundPage.raise();
    switch (v) {
        case 0:
            StartPlay();
            break;
        case 1:
            SelectMenu();
            break;
        case 2:
            ExitGamePlane();
            break;
        case 3:
            CancelExit();
            break;
        case 4:
            ExitGameAction();
            break;
        default:
            break;
    }
}

void MainUI::OnClickSclectButton(int v) {
    SoundHit.raise();
    // Guards the kLevels lookup below; it also drops the -1 of an unlisted button, though the
    // sound has been raised by then.
    if (v < 0 || v >= kLevelButtons) return;
    eng::Log::info(kLevels[v].selectionLog);
    if (Mission* m = mission(*this)) m->GoToPlayScene(v);
}

void MainUI::StartPlay() {
    eng::Log::info("Start play.");
    // Starts at the level Mission holds as current, which need not be the first.
    if (Mission* m = mission(*this)) m->GoToPlayScene(m->currentPlay);
}

namespace {
// At the large text size the level list and the exit question take the same room: one shows at a time.
bool shareRoom() {
    return eng::UISystem::textScale() > 1;
}
}  // namespace

void MainUI::SelectMenu() {
    eng::Log::info("Select menu.");
    // The same button opens and closes the list. The test that follows reads the new state, so
    // only opening it closes the exit question; closing it leaves the question as it was.
    if (selectPanel) selectPanel->setActive(!selectPanel->activeSelf());
    if (shareRoom() && selectPanel && selectPanel->activeSelf() && ExitPanel) ExitPanel->setActive(false);
}

void MainUI::ExitGamePlane() {
    eng::Log::info("Exit panel.");
    // Opens the question without toggling, so a second click keeps it open; closing it is left to
    // CancelExit.
    if (ExitPanel) ExitPanel->setActive(true);
    if (shareRoom() && selectPanel) selectPanel->setActive(false);
}

void MainUI::update() {
    // Both open when the text grew: the list gives way to the question.
    if (shareRoom() && ExitPanel && selectPanel && ExitPanel->activeSelf() && selectPanel->activeSelf())
        selectPanel->setActive(false);
}

void MainUI::CancelExit() {
    eng::Log::info("Cancel exit.");
    // The level list is not brought back, so one that gave way to the question stays closed.
    if (ExitPanel) ExitPanel->setActive(false);
}

void MainUI::ExitGameAction() {
    if (Mission* m = mission(*this)) m->ExitGame();
}

void MainUI::OnClickSound(int x) {
    if (Manager::Audio) Manager::Audio->UISound(x);
}

void MainUI::editorSetup() {
    // Inactive buttons are included, as the panels may be hidden. Hierarchy order decides the
    // roles: the first five are the main buttons, so buttons[5] becomes level 0. Any beyond the
    // level count are ignored.
    auto buttons = gameObject().getComponentsInChildren<eng::Button>(true);
    mainBtn.clear();
    sclectBtn.clear();
    std::size_t i = 0;
    for (; i < buttons.size() && mainBtn.size() < kMainButtons; ++i) mainBtn.emplace_back(buttons[i]);
    for (; i < buttons.size() && sclectBtn.size() < kLevelButtons; ++i) sclectBtn.emplace_back(buttons[i]);
    // The panels are found through a button inside them: cancel exit for the question, the first
    // level button for the list. With too few buttons the reference is null, and the code using
    // the panels checks for that.
    ExitPanel = mainBtn.size() > 3 ? mainBtn[3]->gameObject().parent() : nullptr;
    selectPanel = !sclectBtn.empty() ? sclectBtn[0]->gameObject().parent() : nullptr;
    // A column in the list panel's own units (the scene scales the panel so that every row fits).
    for (std::size_t n = 1; n < sclectBtn.size(); ++n) {
        // Each button is placed from the one before it, so the whole column hangs on button 0,
        // which is not moved. With that at y = 0, button 2 ends at -300, and all share its x and
        // z.
        eng::Vec3 p = sclectBtn[n - 1]->transform().localPosition();
        sclectBtn[n]->transform().setLocalPosition({p.x, p.y - kLevelStep, p.z});
    }
}

void MainUI::reflect(eng::Reflector& r) {
    RB_LIST(r, mainBtn);
    RB_LIST(r, sclectBtn);
    RB_REF(r, ExitPanel);
    RB_REF(r, selectPanel);
    RB_EVENT(r, SoundHit, true, false);
    RB_EVENT(r, SoundPage, true, false);
}

}  // namespace rb
