/*
 * Brings a ball and a start gate together once per column. InfoToBall and OnClickStart may come in
 * either order: the first leaves its flag, the second finds it and calls MoveBall. The ball's
 * arrival event reaches OnClickMoveEnd, which raises ActionEndTrake and so opens the gate of a
 * track that has this one as otherParent.
 */
#include "sim/TrakeMove.h"

#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/physics/collider.h"
#include "eng/reflect.h"
#include "progress/Mission.h"
#include "shell/Manager.h"
#include "shell/MatManager.h"
#include "sim/ControlGame.h"
#include "sim/GetMaterial.h"

namespace rb {

void TrakeMove::start() {
    SetUpTrake();
}

void TrakeMove::SetUpTrake() {
    colli = gameObject().getComponent<eng::Collider>();
    // A virtual call, so a subclass's own reset runs here, and also through the ResetLot
    // subscription below.
    ResetTheLot();
    pointAmount = std::int32_t(turnPoint.size()) + 2;
    ControlGame::ResetLot.subscribe(this, &TrakeMove::ResetTheLot);
    ControlGame::ResetPass.subscribe(this, &TrakeMove::ResetThePass);
    if (otherParent) otherParent->ActionEndTrake().subscribe(this, &TrakeMove::otherEndEvent);
    if (Manager::Mis) Manager::Mis->ClearEvents.subscribe(this, &TrakeMove::NextSceneClearEvent);
}

void TrakeMove::OnClickBallIn(eng::GameObject& other) {
    if (colli) colli->setEnabled(false);
    if (setCopyBall) {
        CopyBall(other);
    } else {
        InputBall(other);
    }
}

void TrakeMove::CopyBall(eng::GameObject& other) {
    auto* ball = other.getComponent<IBall>();
    if (!MatManager::Mat || !ball) {
        eng::Log::error(displayString() + ": cannot copy " + other.name() +
                        (ball ? " (no GetMaterial to make balls)" : " (not a ball)"));
        return;
    }
    // Only the copy is held and moved from here on.
    InfoToBall(MatManager::Mat->GetBallObj(ball->GetBool(), other.transform().position()));
}

void TrakeMove::InfoToBall(eng::GameObject& ball) {
    ballObj = ball;
    if (inPoint) ball.transform().setPosition(inPoint->transform().position());
    // moveNow bypasses the flags: inBallOk stays false, so a gate opening later does not send the
    // ball a second time.
    if (!moveNow) {
        inBallOk = true;
        if (!parentOk) return;
    }
    MoveBall(ball);
}

void TrakeMove::OnClickStart(const eng::Ref<TrakeMove>& track, bool open) {
    if (!track) {
        eng::Log::thisIsNull();
        return;
    }
    track->OnClickStart(open);
}

void TrakeMove::OnClickStart(bool open) {
    if (isDestroyed()) {
        eng::Log::thisIsNull();
        return;
    }
    if (!open) {
        // Closing holds back only a ball not yet sent; a run under way goes on.
        parentOk = false;
        return;
    }
    // A repeated opening in the same column stops here, or it would start the held ball's run
    // again.
    if (parentOk) return;
    parentOk = true;
    if (!inBallOk) return;
    // Trake_NOT keeps its ball in inBallObj and leaves ballObj unset, so it ends up in the last
    // branch.
    if (ballObj) {
        MoveBall(*ballObj);
    } else if (ballObj.isDestroyed()) {
        eng::Log::thisIsNull();
    } else {
        MoveBall(gameObject());  // subclasses that keep their own balls ignore the argument
    }
}

void TrakeMove::MoveBall(eng::GameObject& ball) {
    StartRun(*this, &TrakeMove::OnClickMoveEnd, b, ball);
}

PointPath TrakeMove::GetTrakePoint(std::int32_t count) const {
    return PathFor(count, displayString());
}

void TrakeMove::OnClickMoveEnd() {
    // Detached before the raise, since a listener may send the ball on, and its next arrival
    // belongs to another run.
    if (b) b->ActionEndBall().unsubscribe(this, &TrakeMove::OnClickMoveEnd);
    actionEndTrake_.raise();
}

void TrakeMove::ResetTheLot() {
    ResetColumn();
}

void TrakeMove::ResetThePass() {
    eng::Log::info(displayString() + " Reset the pass.");
}

// Mirrors the subscriptions of SetUpTrake one for one; a new one there needs its counterpart here.
void TrakeMove::NextSceneClearEvent() {
    ControlGame::ResetLot.unsubscribe(this, &TrakeMove::ResetTheLot);
    ControlGame::ResetPass.unsubscribe(this, &TrakeMove::ResetThePass);
    if (otherParent) otherParent->ActionEndTrake().unsubscribe(this, &TrakeMove::otherEndEvent);
    if (Manager::Mis) Manager::Mis->ClearEvents.unsubscribe(this, &TrakeMove::NextSceneClearEvent);
}

void TrakeMove::reflect(eng::Reflector& r) {
    RB_REF(r, inPoint);
    RB_REF(r, outPoint);
    RB_LIST(r, turnPoint);
    RB_REF(r, otherParent);
    RB_REF(r, ballObj);
    RB_REF(r, colli);
    r.event("ActionEndTrake", actionEndTrake_, true, false);
}

}  // namespace rb
