/*
 * Turns the value of the wire on the same object into a bulb look, an optional light and, on a
 * separate call, an output ball. GetValue and CopyBallOut each read the wire afresh, so it has to
 * be settled before either runs. A column reset puts back the idle look taken at start.
 */
#include "sim/LogicOutBall.h"

#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/reflect.h"
#include "progress/Mission.h"
#include "shell/Manager.h"
#include "shell/MatManager.h"
#include "sim/ControlGame.h"
#include "sim/GetMaterial.h"
#include "sim/LinePower.h"

namespace rb {

void LogicOutBall::start() {
    lineSet = gameObject().getComponent<LinePower>();
    if (pointLight) pointLight->setEnabled(false);
    // Taken before the reset below, which writes oldMat back; the other way round the bulb would
    // get an empty material.
    oldMat = meshRend ? meshRend->material : nullptr;
    ControlGame::ResetLot.subscribe(this, &LogicOutBall::ResetTheLot);
    if (Manager::Mis) Manager::Mis->ClearEvents.subscribe(this, &LogicOutBall::NextSceneClearEvent);
    ResetTheLot();
}

bool LogicOutBall::wireValue() const {
    // A missing wire counts as 0.
    return lineSet && lineSet->currentValue;
}

void LogicOutBall::GetValue() {
    value = wireValue();
    if (meshRend && MatManager::Mat) meshRend->material = MatManager::Mat->GetBallLight(value);
    if (lightOpen && pointLight) pointLight->setEnabled(value);
}

void LogicOutBall::CopyBallOut() {
    // Read again, so the ball does not depend on GetValue having run in this column.
    value = wireValue();
    if (!MatManager::Mat) {
        eng::Log::error(displayString() + ": no GetMaterial to make the output ball");
        return;
    }
    if (!ballOutPoint) {
        eng::Log::error(displayString() + ": ballOutPoint is not set");
        return;
    }
    MatManager::Mat->GetBallObj(value, ballOutPoint->transform().position());
}

void LogicOutBall::ResetTheLot() {
    value = false;
    if (meshRend) meshRend->material = oldMat;
    if (pointLight) pointLight->setEnabled(false);
}

void LogicOutBall::NextSceneClearEvent() {
    // ResetLot belongs to ControlGame, not to this lamp, so the subscription is dropped by hand.
    ControlGame::ResetLot.unsubscribe(this, &LogicOutBall::ResetTheLot);
    if (Manager::Mis) Manager::Mis->ClearEvents.unsubscribe(this, &LogicOutBall::NextSceneClearEvent);
}

void LogicOutBall::reflect(eng::Reflector& r) {
    RB_REF(r, ballOutPoint);
    RB_REF(r, meshRend);
    RB_REF(r, pointLight);
    RB_REF(r, lineSet);
}

}  // namespace rb
