/*
 * Wires the adder level together through events. ControlFull publishes the sequencer and the ball
 * maker, subscribes them to its static events, then copies those events' handlers onto the panels'
 * own events. ControlFullUI has to start first, because ControlFull::start reads the panel
 * references it publishes. A press of the start button both locks the input panel and raises
 * LotActionOnce(0); the reset button frees the panel again and also calls the controller's reset
 * handler.
 */
#include "adder/ControlFull.h"

#include "adder/InputButton.h"
#include "adder/InstantiateBall.h"
#include "adder/LotIndex.h"
#include "adder/RunControls.h"
#include "adder/State.h"
#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/reflect.h"
#include "eng/ui/widgets.h"
#include "present/AudioManager.h"
#include "shell/Manager.h"
#include "shell/MatManager.h"
#include "shell/Setting.h"

namespace rb {

// ---- ControlFull
int ControlFull::executionOrder() const {
    return adderOrder::kController;
}

// Lot and Inst are found and started in this early phase, so they are in place when start
// subscribes their methods. A missing one is logged and left empty, and start then skips its
// subscriptions.
void ControlFull::awake() {
    Lot = gameObject().getComponent<LotIndex>();
    Inst = gameObject().getComponent<InstantiateBall>();
    if (Lot) {
        Lot->StartUp();
    } else {
        eng::Log::error(displayString() + ": no LotIndex on this object");
    }
    if (Inst) {
        Inst->StartUp();
    } else {
        eng::Log::error(displayString() + ": no InstantiateBall on this object");
    }
}

void ControlFull::start() {
    ControlGame::start();
    if (MatManager::Set) MatManager::Set->SetSpeed(2);
    if (Lot) {
        ResetLot.subscribe(Lot.get(), &LotIndex::ResetTheLot);
        ResetPass.subscribe(Lot.get(), &LotIndex::ResetThePass);
    }
    // These subscriptions must come before the panels are wired below: subscribeAll takes the
    // handlers present at that moment, so one added to InputActionA afterwards would not hear the
    // panel's presses.
    if (Inst) {
        InputActionA.subscribe(Inst.get(), &InstantiateBall::InputActionA);
        InputActionB.subscribe(Inst.get(), &InstantiateBall::InputActionB);
    }
    if (Lot) LotActionOnce.subscribe(Lot.get(), &LotIndex::OnClickLotStartOnce);

    PlusButtonUI* plus = ControlFullUI::PlusBtu.get();
    if (!plus) {
        eng::Log::error(displayString() +
                        ": no input panel (ControlFullUI.PlusBtu); is ControlFullUI in the scene?");
    } else {
        // The panels get the handler lists as they stand now.
        if (plus->inputButtonA) plus->inputButtonA->OnClickInput.subscribeAll(InputActionA.handlers());
        if (plus->inputButtonB) plus->inputButtonB->OnClickInput.subscribeAll(InputActionB.handlers());
        if (plus->resetBtu) plus->resetBtu->onClick.subscribe(this, &ControlGame::OnClickResetPassBtu);
        // The pointer names the base method, but the call is virtual, so a press runs
        // ControlFull::OnClickStartUpBtu.
        if (plus->plusBtu) plus->plusBtu->onClick.subscribe(this, &ControlGame::OnClickStartUpBtu);
    }
    if (PlayButtonUI* play = ControlFullUI::PlayBtu.get()) {
        play->PauseAction.subscribeAll(StepPause.handlers());
        play->PlayAction.subscribeAll(StepPlaying.handlers());
        play->AllAction.subscribeAll(StepActionAll.handlers());
    } else {
        eng::Log::error(displayString() + ": no play panel (ControlFullUI.PlayBtu)");
    }
    if (SpeedButtonUI* speed = ControlFullUI::SpeedBtu.get()) {
        // The function outlives this call inside the panel, so it holds a Ref and tests it on each
        // press. With the controller gone, a press changes nothing and gets the current speed
        // back, or 1 without a Setting.
        eng::Ref<ControlFull> self(this);
        speed->SetSpeed = [self](bool faster) -> std::int32_t {
            if (self) return self->OnClickSetSpeed(faster);
            return MatManager::Set ? MatManager::Set->GetSpeed() : 1;
        };
    } else {
        eng::Log::error(displayString() + ": no speed panel (ControlFullUI.SpeedBtu)");
    }
}

// The events are static and so not tied to one controller's lifetime. An event added to this class
// needs a line here, or its old handlers stay subscribed.
void ControlFull::ClearAllEvent() {
    ControlGame::ClearAllEvent();
    LotActionOnce.clear();
    StepActionAll.clear();
    StepPause.clear();
    StepPlaying.clear();
    InputActionA.clear();
    InputActionB.clear();
    ScoreAction.clear();
}

void ControlFull::OnClickStartUpBtu() {
    ControlGame::OnClickStartUpBtu();
    LotActionOnce.raise(0);
    if (auto* audio = Manager::Audio.get()) audio->UISound(3);
}

// Does no clamping itself: it asks for one step up or down and returns the speed read back, so the
// panel shows the value the Setting really holds, even at the end of the range.
std::int32_t ControlFull::OnClickSetSpeed(bool faster) {
    if (!MatManager::Set) {
        eng::Log::error(displayString() + ": no Setting to change the speed of");
        return 1;
    }
    MatManager::Set->SetSpeed(MatManager::Set->GetSpeed() + (faster ? 1 : -1));
    return MatManager::Set->GetSpeed();
}

void ControlFull::OnClickLotOnce(int lot) {
    LotActionOnce.raise(lot);
}

void ControlFull::OnClickScoreReport(int lot, const std::vector<bool>& result) {
    ScoreAction.raise(lot, result);
}

void ControlFull::reflect(eng::Reflector& r) {
    ControlGame::reflect(r);
    RB_REF(r, Lot);
    RB_REF(r, Inst);
    RB_EVENT(r, LotActionOnce, true, true);
    RB_EVENT(r, StepActionAll, true, true);
    RB_EVENT(r, StepPause, true, true);
    RB_EVENT(r, StepPlaying, true, true);
    RB_EVENT(r, InputActionA, true, true);
    RB_EVENT(r, InputActionB, true, true);
    RB_EVENT(r, ScoreAction, true, true);
}

// ---- PlusButtonUI
void PlusButtonUI::reflect(eng::Reflector& r) {
    RB_REF(r, inputButtonA);
    RB_REF(r, inputButtonB);
    RB_REF(r, plusBtu);
    RB_REF(r, resetBtu);
    RB_REF(r, plusShadow);
}

// ---- ControlFullUI
int ControlFullUI::executionOrder() const {
    return adderOrder::kPanels;
}

void ControlFullUI::start() {
    PlusBtu = plusPanel ? plusPanel->getComponent<PlusButtonUI>() : nullptr;
    PlayBtu = playPanel ? playPanel->getComponent<PlayButtonUI>() : nullptr;
    SpeedBtu = speedPanel ? speedPanel->getComponent<SpeedButtonUI>() : nullptr;
    // One missing panel stops the set-up of all three here, though the references already found
    // stay published and ControlFull still wires those.
    if (!PlusBtu || !PlayBtu || !SpeedBtu) {
        eng::Log::error(displayString() + ": the input, play and speed panels must all be set");
        return;
    }
    PlusBtu->StartUp();
    PlayBtu->StartUp();
    SpeedBtu->StartUp();
    if (PlusBtu->resetBtu) PlusBtu->resetBtu->onClick.subscribe(this, &ControlFullUI::OnclickReset);
    if (PlusBtu->plusBtu) PlusBtu->plusBtu->onClick.subscribe(this, &ControlFullUI::OnClickPlus);
}

// Locks the bits and the start button, so neither the inputs nor the running pass can be changed
// from this panel until the reset.
void ControlFullUI::OnClickPlus() {
    PlusButtonUI* plus = PlusBtu.get();
    if (!plus) return;
    if (plus->inputButtonA) plus->inputButtonA->ButtonInteractable(false);
    if (plus->inputButtonB) plus->inputButtonB->ButtonInteractable(false);
    if (plus->plusBtu) plus->plusBtu->interactable = false;
    if (plus->plusShadow) plus->plusShadow->setEnabled(false);
}

// Undoes OnClickPlus. ResetThePass also makes the bit buttons pressable again, so only the start
// button and its shadow are left to free here.
void ControlFullUI::OnclickReset() {
    PlusButtonUI* plus = PlusBtu.get();
    if (!plus) return;
    if (plus->inputButtonA) plus->inputButtonA->ResetThePass();
    if (plus->inputButtonB) plus->inputButtonB->ResetThePass();
    if (plus->plusBtu) plus->plusBtu->interactable = true;
    if (plus->plusShadow) plus->plusShadow->setEnabled(true);
}

void ControlFullUI::reflect(eng::Reflector& r) {
    RB_REF(r, plusPanel);
    RB_REF(r, playPanel);
    RB_REF(r, speedPanel);
    RB_REF(r, PlusBtu);
    RB_REF(r, PlayBtu);
    RB_REF(r, SpeedBtu);
}

}  // namespace rb
