/*
 * Moves a ball handed to it, or a fresh copy, along the track's path and raises ActionEndTrake on
 * arrival. CopyOrInput chooses the ball and puts it at the entry, StartRun subscribes to its
 * arrival and sends it off, and OnClickMoveEnd closes the run.
 */
#include "sim/Trake.h"

#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/physics/collider.h"
#include "eng/reflect.h"
#include "shell/MatManager.h"
#include "sim/ControlGame.h"
#include "sim/GetMaterial.h"

namespace rb {

void Trake::start() {
    colli = gameObject().getComponent<eng::Collider>();
    ResetTheLot();
    pointAmount = std::int32_t(turnPoint.size()) + 2;
    ControlGame::ResetLot.subscribe(this, &Trake::ResetTheLot);
    ControlGame::ResetPass.subscribe(this, &Trake::ResetThePass);
}

void Trake::CopyOrInput(bool copy, eng::GameObject& other) {
    if (colli) colli->setEnabled(false);
    eng::GameObject* taken = &other;
    if (copy) {
        auto* source = other.getComponent<IBall>();
        if (!MatManager::Mat || !source) {
            eng::Log::error(displayString() + ": cannot copy " + other.name());
            return;
        }
        // The copy has the same bit and appears where the original is; the original is not moved.
        taken = &MatManager::Mat->GetBallObj(source->GetBool(), other.transform().position());
    }
    ballObj = taken;
    if (inPoint) taken->transform().setPosition(inPoint->transform().position());
    // Without moveNow the ball is marked as held and goes on only if parentOk is already set.
    if (!moveNow) {
        inBallOk = true;
        if (!parentOk) return;
    }
    MoveBall(*taken);
}

void Trake::MoveBall(eng::GameObject& ballObject) {
    StartRun(*this, &Trake::OnClickMoveEnd, ball, ballObject);
}

void Trake::OnClickMoveEnd() {
    // Detached first: the same ball may later run on another track, and that arrival must not be
    // reported here.
    if (ball) ball->ActionEndBall().unsubscribe(this, &Trake::OnClickMoveEnd);
    ActionEndTrake.raise();
}

void Trake::reflect(eng::Reflector& r) {
    RB_REF(r, inPoint);
    RB_REF(r, outPoint);
    RB_LIST(r, turnPoint);
    RB_REF(r, ballObj);
    RB_REF(r, colli);
    RB_EVENT(r, ActionEndTrake, true, false);
}

}  // namespace rb
