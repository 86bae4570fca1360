/*
 * Turns the level's buttons into class-wide events and the sounds that go with them. Balls and
 * wires subscribe on their own, so the controller reaches them without holding a list. start hooks
 * ClearAllEvent to the mission's ClearEvents, and that step drops the handlers of every subscriber
 * at once.
 */
#include "sim/ControlGame.h"

#include "eng/log.h"
#include "eng/reflect.h"
#include "present/AudioManager.h"
#include "progress/Mission.h"
#include "shell/Manager.h"

namespace rb {

namespace {

void runNoiseStop() {
    if (auto* audio = Manager::Audio.get()) audio->RunNoiseStop();
}

void emptyOrSay(eng::Event<>& e) {
    if (e.empty()) {
        eng::Log::info("Event null.");
        return;
    }
    e.clear();
}

}  // namespace

void ControlGame::start() {
    // Subscribed through the virtual slot, so a derived controller's clear step runs.
    if (Manager::Mis) Manager::Mis->ClearEvents.subscribe(this, &ControlGame::ClearAllEvent);
    if (auto* audio = Manager::Audio.get()) audio->UISound(4);
}

void ControlGame::ClearAllEvent() {
    eng::Log::info(displayString() + " <color=#00AAFF>Clear all event.</color>");
    emptyOrSay(ResetPass);
    emptyOrSay(PassEnd);
    emptyOrSay(ResetLot);
    // Balls moved without lotDestroyBall do not subscribe here, so an empty event is ordinary and
    // passes without a log line.
    if (!ResetLotForBall.empty()) ResetLotForBall.clear();
}

void ControlGame::OnClickResetPassBtu() {
    // Balls go first: each takes itself off ResetLotForBall as it is removed, so the column reset
    // below no longer calls it.
    ResetPass.raise();
    if (auto* audio = Manager::Audio.get()) {
        audio->UISound(4);
        audio->RunNoiseStop();
    }
    OnClickResetTheLot();
}

void ControlGame::OnClickStartUpBtu() {
    if (auto* audio = Manager::Audio.get()) {
        audio->UISound(3);
        audio->RunNoisePlay();
    }
    eng::Log::info("Start. 依次出发");
}

void ControlGame::OnClickPassEnd() {
    // Comes before the check, so the noise ends even when the controller is already destroyed and
    // PassEnd is withheld.
    runNoiseStop();
    if (isDestroyed()) {
        eng::Log::thisIsNull();
        return;
    }
    PassEnd.raise();
}

void ControlGame::OnClickPassEnd(const eng::Ref<ControlGame>& controller) {
    if (!controller) {
        runNoiseStop();
        eng::Log::thisIsNull();
        return;
    }
    controller->OnClickPassEnd();
}

void ControlGame::OnClickResetTheLot() {
    ResetLot.raise();
    ResetLotForBall.raise();
}

void ControlGame::reflect(eng::Reflector& r) {
    RB_EVENT(r, ResetPass, true, true);
    RB_EVENT(r, ResetLot, true, true);
    RB_EVENT(r, ResetLotForBall, true, true);
    RB_EVENT(r, PassEnd, true, true);
}

}  // namespace rb
