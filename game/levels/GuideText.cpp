/*
 * Fills help labels from MatManager::Tex and controls when they are seen. GuideText brings its
 * panels up one by one on a timer that re-arms itself, and StartEvent stops the timer and hides
 * them. TipsBtu toggles a bubble on its button's click and closes it on InputEvent. Both listen to
 * events that belong to no instance, so both take themselves out again when the mission raises
 * ClearEvents.
 */
#include "levels/GuideText.h"

#include "eng/engine.h"
#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/reflect.h"
#include "eng/ui/widgets.h"
#include "levels/SoloLogicUI.h"
#include "present/TextManager.h"
#include "progress/Mission.h"
#include "shell/Manager.h"
#include "shell/MatManager.h"

namespace rb {

namespace {
constexpr const char* kLateShow = "LateShow";
constexpr int kLastPanel = 2;  // the guide has three panels
}  // namespace

// ---- GuideText
void GuideText::editorSetup() {
    panelObj.clear();
    for (const auto& child : gameObject().children()) panelObj.emplace_back(child.get());
    texts.clear();
    for (eng::Text* t : gameObject().getComponentsInChildren<eng::Text>(true)) texts.emplace_back(t);
}

void GuideText::start() {
    // Labels are filled while the panels are still hidden, so each one appears with its text in
    // place.
    ReloadTexts();
    for (std::size_t i = 0; i < texts.size() && i < panelObj.size(); ++i)
        if (panelObj[i]) panelObj[i]->setActive(false);
    SoloLogicUI::StartEvent.subscribe(this, &GuideText::OnClickStart);
    if (Manager::Mis) Manager::Mis->ClearEvents.subscribe(this, &GuideText::OnClearEvents);
    index = 0;
    invoke(kLateShow, 1.0f, [this] { LateShow(); });
}

void GuideText::ReloadTexts() {
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (texts[i] && MatManager::Tex) texts[i]->text = MatManager::Tex->GetGuideText(int(i));
}

void GuideText::LateShow() {
    if (std::size_t(index) < panelObj.size() && panelObj[std::size_t(index)])
        panelObj[std::size_t(index)]->setActive(true);
    ++index;
    // start() arms the first call with index 0; the calls that leave index at 1 and 2 arm another,
    // the one that leaves 3 does not. The panels therefore come up about 1, 2 and 3 seconds after
    // the start.
    if (index <= kLastPanel) invoke(kLateShow, 1.0f, [this] { LateShow(); });
}

void GuideText::OnClickStart() {
    if (isDestroyed() || gameObject().isDestroyed()) return;
    eng::Log::info("GuideText close.");
    // A Start within the first seconds finds a call still pending; left in place, it would bring a
    // panel back after the hiding below.
    cancelInvoke(kLateShow);
    for (const auto& p : panelObj)
        if (p) p->setActive(false);
}

void GuideText::OnClearEvents() {
    SoloLogicUI::StartEvent.unsubscribe(this, &GuideText::OnClickStart);
    if (Manager::Mis) Manager::Mis->ClearEvents.unsubscribe(this, &GuideText::OnClearEvents);
}

void GuideText::reflect(eng::Reflector& r) {
    RB_LIST(r, panelObj);
    RB_LIST(r, texts);
}

// ---- TipsBtu
void TipsBtu::editorSetup() {
    button = gameObject().getComponent<eng::Button>();
    // Backdrop and label are found by child position, so reordering the children breaks the
    // lookup.
    eng::GameObject* backdrop = gameObject().child(1);
    eng::GameObject* label = gameObject().child(2);
    plane = backdrop ? backdrop->getComponent<eng::Image>() : nullptr;
    text = label ? label->getComponent<eng::Text>() : nullptr;
}

void TipsBtu::start() {
    // Both objects are made active once; from here on only the enabled flags of the two components
    // decide whether the tip is seen, which is also what IsShown() reads.
    if (text) text->gameObject().setActive(true);
    if (plane) plane->gameObject().setActive(true);
    if (button) button->onClick.subscribe(this, &TipsBtu::OnClickText);
    ReloadTexts();
    show(false);
    SoloLogicUI::InputEvent.subscribe(this, &TipsBtu::OnClickInput);
    if (Manager::Mis) Manager::Mis->ClearEvents.subscribe(this, &TipsBtu::OnClearEvents);
}

void TipsBtu::ReloadTexts() {
    if (text && MatManager::Tex) text->text = MatManager::Tex->GetTextForDictionary(strKey);
}

bool TipsBtu::IsShown() const {
    return text && text->enabled();
}

void TipsBtu::show(bool on) {
    if (text) text->setEnabled(on);
    if (plane) plane->setEnabled(on);
}

void TipsBtu::OnClickText() {
    eng::Log::info(displayString() + "Tips.");
    // Taken before anything changes, so a click on an open tip closes it and leaves the others
    // alone.
    const bool open = !IsShown();
    // The tips of a level share one bubble: opening one closes whichever other is open.
    if (open && eng::Engine::exists())
        for (TipsBtu* other : eng::engine().findAll<TipsBtu>())
            if (other != this && other->gameObject().scene() == gameObject().scene() && other->IsShown())
                other->show(false);
    show(open);
}

void TipsBtu::OnClickInput(bool, bool) {
    // Start closes the tip through here as well, since the panel raises InputEvent just before
    // StartEvent.
    if (IsShown()) show(false);
}

void TipsBtu::OnClearEvents() {
    SoloLogicUI::InputEvent.unsubscribe(this, &TipsBtu::OnClickInput);
    if (Manager::Mis) Manager::Mis->ClearEvents.unsubscribe(this, &TipsBtu::OnClearEvents);
}

void TipsBtu::reflect(eng::Reflector& r) {
    RB_REF(r, button);
    RB_REF(r, text);
    RB_REF(r, plane);
}

}  // namespace rb
