/*
 * Drives two button panels that follow the input panel's start and reset buttons and the end of a
 * pass. Both panels subscribe in StartUp, begin hidden, open on the start button and close again
 * on reset or pass end. The play panel keeps its own run state, turns presses into three events
 * and picks the button images from that state. The speed panel passes presses to SetSpeed and
 * shows the value that comes back.
 */
#include "adder/RunControls.h"

#include <string>

#include "adder/ControlFull.h"
#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/reflect.h"
#include "eng/ui/widgets.h"
#include "present/AudioManager.h"
#include "present/Spoken.h"
#include "shell/Manager.h"
#include "shell/MatManager.h"
#include "shell/Setting.h"
#include "sim/ControlGame.h"

namespace rb {

namespace {

eng::Button* buttonOfChild(const eng::GameObject& go, std::size_t i) {
    auto* c = go.child(i);
    return c ? c->getComponent<eng::Button>() : nullptr;
}

std::vector<eng::Ref<eng::Image>> imagesUnder(const eng::Ref<eng::Button>& b) {
    std::vector<eng::Ref<eng::Image>> out;
    if (b)
        for (auto* image : b->gameObject().getComponentsInChildren<eng::Image>(true)) out.emplace_back(image);
    return out;
}

// An index past the end or an empty slot is skipped, so a button with fewer than two images is
// accepted.
void enable(const std::vector<eng::Ref<eng::Image>>& images, std::size_t i, bool on) {
    if (i < images.size() && images[i]) images[i]->setEnabled(on);
}

template <class T>
void enable(const eng::Ref<T>& c, bool on) {
    if (c) c->setEnabled(on);
}

}  // namespace

// ---- PlayButtonUI
bool PlayButtonUI::gone() const {
    return isDestroyed() || gameObject().isDestroyed();
}

void PlayButtonUI::editorSetup() {
    playBtu = buttonOfChild(gameObject(), 0);
    pauseBtu = buttonOfChild(gameObject(), 1);
    playImage = imagesUnder(playBtu);
    pauseImage = imagesUnder(pauseBtu);
}

// The input panel must have published itself in ControlFullUI::PlusBtu before this runs; otherwise
// only the pass end is followed and no start press opens the panel.
void PlayButtonUI::StartUp() {
    ControlGame::PassEnd.subscribe(this, &PlayButtonUI::PassEnd);
    if (auto* plus = ControlFullUI::PlusBtu.get()) {
        if (plus->resetBtu) plus->resetBtu->onClick.subscribe(this, &PlayButtonUI::PassEnd);
        if (plus->plusBtu) plus->plusBtu->onClick.subscribe(this, &PlayButtonUI::PlusAction);
    } else {
        eng::Log::error(displayString() + ": no input panel (ControlFullUI.PlusBtu) to follow");
    }
    // Called directly so the panel starts out hidden.
    PassEnd();
    if (playBtu) playBtu->onClick.subscribe(this, &PlayButtonUI::OnClickPlay);
    if (pauseBtu) pauseBtu->onClick.subscribe(this, &PlayButtonUI::OnClickPause);
}

void PlayButtonUI::PassEnd() {
    // The handler can be reached from events outside this object, so it checks that the component
    // and its object still exist before touching the buttons.
    if (gone()) {
        eng::Log::thisIsNull();
        return;
    }
    enable(playBtu, false);
    enable(pauseBtu, false);
    for (std::size_t i = 0; i < 2; ++i) {
        enable(playImage, i, false);
        enable(pauseImage, i, false);
    }
}

// Each run begins in play, even if the last one was left in pause or turbo; ImageAction then turns
// on the images that PassEnd switched off.
void PlayButtonUI::PlusAction() {
    state = State::play;
    enable(playBtu, true);
    enable(pauseBtu, true);
    ImageAction(state);
}

// The event is raised on every press, also when already paused, because the step sequencer takes a
// repeated pause as the request for one more stage.
void PlayButtonUI::OnClickPause() {
    PauseAction.raise();
    state = State::pause;
    ImageAction(state);
}

// From play a press goes to turbo, and from turbo or pause it goes back to play. Starting in play,
// three presses raise AllAction, PlayAction and AllAction.
void PlayButtonUI::OnClickPlay() {
    if (state == State::play) {
        AllAction.raise();
        state = State::turbo;
    } else {
        PlayAction.raise();
        state = State::play;
    }
    ImageAction(state);
}

// Image 0 of the play button offers turbo, image 1 offers play; image 0 of the pause button offers
// pause, image 1 a single step.
void PlayButtonUI::ImageAction(State s) {
    // One image of each pair is on in every state: turbo shows play image 1 with pause image 0,
    // and pause shows image 1 on both buttons.
    const bool pause = s == State::pause;
    const bool turbo = s == State::turbo;
    enable(playImage, 0, !pause && !turbo);
    enable(playImage, 1, pause || turbo);
    enable(pauseImage, 0, !pause);
    enable(pauseImage, 1, pause);
}

void PlayButtonUI::reflect(eng::Reflector& r) {
    RB_REF(r, playBtu);
    RB_REF(r, pauseBtu);
    RB_LIST(r, playImage);
    RB_LIST(r, pauseImage);
    RB_EVENT(r, PauseAction, true, false);
    RB_EVENT(r, PlayAction, true, false);
    RB_EVENT(r, AllAction, true, false);
}

// ---- SpeedButtonUI
bool SpeedButtonUI::gone() const {
    return isDestroyed() || gameObject().isDestroyed();
}

void SpeedButtonUI::editorSetup() {
    const eng::GameObject& go = gameObject();
    subBtu = buttonOfChild(go, 0);
    subImage = go.child(0) ? go.child(0)->getComponent<eng::Image>() : nullptr;
    addBtu = buttonOfChild(go, 1);
    addImage = go.child(1) ? go.child(1)->getComponent<eng::Image>() : nullptr;
    speedView = go.child(2) ? go.child(2)->getComponentInChildren<eng::Text>(true) : nullptr;
}

// The start button gets two handlers: SpeedView rereads the stored speed, which may have changed
// since the last run, and PlusAction opens the panel.
void SpeedButtonUI::StartUp() {
    auto* plus = ControlFullUI::PlusBtu.get();
    if (!plus) eng::Log::error(displayString() + ": no input panel (ControlFullUI.PlusBtu) to follow");
    if (plus && plus->plusBtu) plus->plusBtu->onClick.subscribe(this, &SpeedButtonUI::SpeedView);
    SpeedView();
    ControlGame::PassEnd.subscribe(this, &SpeedButtonUI::PassEnd);
    if (plus && plus->resetBtu) plus->resetBtu->onClick.subscribe(this, &SpeedButtonUI::PassEnd);
    if (plus && plus->plusBtu) plus->plusBtu->onClick.subscribe(this, &SpeedButtonUI::PlusAction);
    OpenClose(false);
    if (subBtu) subBtu->onClick.subscribe(this, &SpeedButtonUI::OnClickSub);
    if (addBtu) addBtu->onClick.subscribe(this, &SpeedButtonUI::OnClickAdd);
}

void SpeedButtonUI::SpeedView() {
    // GetSpeed pulls a stored value into 1..4 and keeps the corrected one.
    speed = MatManager::Set ? MatManager::Set->GetSpeed() : speed;
    if (speedView) speedView->text = std::to_string(speed);
    NameButtons();
}

// At speed 3 the shared part is the FullSpeed text followed by " 3", which is then put into the
// lower and higher phrases. It has to run again after every speed or language change, or the
// spoken names would go stale.
void SpeedButtonUI::NameButtons() {
    const std::string shown = SpokenText("FullSpeed") + " " + std::to_string(speed);
    if (subBtu) subBtu->accessibleName = SpokenText("SayLower", {shown});
    if (addBtu) addBtu->accessibleName = SpokenText("SayHigher", {shown});
}

void SpeedButtonUI::PassEnd() {
    OpenClose(false);
}

void SpeedButtonUI::PlusAction() {
    OpenClose(true);
}

// The digit comes from what SetSpeed returns, not from adding or subtracting here, so any limit
// applied there shows up at once. With no function set the speed keeps its value.
void SpeedButtonUI::change(bool faster) {
    if (SetSpeed) speed = SetSpeed(faster);
    if (speedView) speedView->text = std::to_string(speed);
    NameButtons();
    if (auto* audio = Manager::Audio.get()) audio->UISound(1);
}

void SpeedButtonUI::OnClickSub() {
    change(false);
}

void SpeedButtonUI::OnClickAdd() {
    change(true);
}

// Switches the components on and off rather than the child objects; missing references are
// skipped.
void SpeedButtonUI::OpenClose(bool open) {
    if (gone()) {
        eng::Log::thisIsNull();
        return;
    }
    enable(subBtu, open);
    enable(addBtu, open);
    enable(subImage, open);
    enable(addImage, open);
    enable(speedView, open);
}

void SpeedButtonUI::reflect(eng::Reflector& r) {
    RB_REF(r, subBtu);
    RB_REF(r, subImage);
    RB_REF(r, addBtu);
    RB_REF(r, addImage);
    RB_REF(r, speedView);
}

}  // namespace rb
