#include "sim/Ball.h"

#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/physics/collider.h"
#include "eng/physics/rigidbody.h"
#include "eng/reflect.h"
#include "eng/render.h"
#include "eng/time.h"
#include "present/AudioManager.h"
#include "progress/Mission.h"
#include "shell/Manager.h"
#include "shell/MatManager.h"
#include "sim/ControlGame.h"
#include "sim/GetMaterial.h"
#include "sim/ITrake.h"
#include "sim/Logic_AND_OR.h"
#include "sim/MoveWork.h"

namespace rb {

eng::MeshRenderer* Ball::renderer() {
    if (!meshRend) meshRend = gameObject().getComponent<eng::MeshRenderer>();
    return meshRend.get();
}

void Ball::SetBool(bool x) {
    isWhiftBall = x;
    if (auto* r = renderer(); r && MatManager::Mat) r->material = MatManager::Mat->GetMat(x);
}

void Ball::editorSetup() {
    if (auto* c = gameObject().getComponent<eng::Collider>()) c->isTrigger = true;
    if (auto* body = gameObject().getComponent<eng::Rigidbody>()) {
        body->isKinematic = true;
        body->useGravity = false;
        body->mass = 0;
        body->collisionDetectionMode = eng::CollisionDetectionMode::ContinuousSpeculative;
    }
}

// Subscribing here rather than at the first frame means a reset raised in the frame the ball was made
// still removes it.
void Ball::awake() {
    ControlGame::ResetPass.subscribe(this, &Ball::ResetPass);
    if (Manager::Mis) Manager::Mis->ClearEvents.subscribe(this, &Ball::NextSceneClearEvent);
    renderer();
}

// The factory names the ball after awake, so the name is logged here.
void Ball::start() {
    eng::Log::info(gameObject().name());
}

void Ball::BallMoveStart(const PointPath& p, float turboSpeed, bool lotDestroyBall) {
    if (lotDestroyBall) ControlGame::ResetLotForBall.subscribe(this, &Ball::ResetTheLot);
    auto* mover = gameObject().getComponent<MoveWork>();
    if (!mover) {
        eng::Log::error(displayString() + " has no MoveWork");
        return;
    }
    mover->MoveStart([this] { OnClickMoveEnd(); }, gameObject(), p, turboSpeed);
}

void Ball::OnClickMoveEnd() {
    actionEndBall_.raise();
}

void Ball::onTriggerEnter(eng::Collider& other) {
    eng::GameObject& o = other.gameObject();
    if (o.compareTag("Line")) {
        auto* wire = o.getComponent<ILine>();
        if (!wire) return;
        if (wire->GetABPoint() <= 1) abPoint = wire->GetABPoint();
        lines.emplace_back(wire);
        if (lines.size() == 2) ReportImHere(other);
        if (auto* audio = Manager::Audio.get()) audio->AnimSoundPlay(1);
    } else if (o.compareTag("Trake")) {
        if (auto* track = o.getComponent<ITrake>()) track->OnClickBallIn(gameObject());
    }
}

void Ball::ReportImHere(eng::Collider& wire) {
    if (auto* gate = wire.gameObject().getComponentInParent<Logic_AND_OR>()) {
        eng::Event<>::Handler h{eng::HandlerKey::member<Ball>(identity(), &Ball::DoWorkToLine),
                                [this] { DoWorkToLine(); }, lifeBlock()};
        gate->InBallReady(h, abPoint);
    } else {
        eng::Log::error(displayString() + ": the wire " + wire.gameObject().name() + " has no wired gate");
    }
    if (auto* c = gameObject().getComponent<eng::Collider>()) c->setEnabled(false);
}

void Ball::DoWorkToLine() {
    if (lines.size() < 2) return;
    ILine* first = lines[0].get();
    ILine* second = lines[1].get();
    if (isWhiftBall) {
        if (!first || !second) return;
        bool powered = first->GetBool() || second->GetBool();
        first->SetBool(powered);
        second->SetBool(powered);
        return;
    }
    for (auto& l : lines)
        if (l && !l->GetBool()) l->SetBool(false);
}

void Ball::RemoveSelf() {
    ControlGame::ResetLotForBall.unsubscribe(this, &Ball::ResetTheLot);
    ControlGame::ResetPass.unsubscribe(this, &Ball::ResetPass);
    // Only reachable through a handler kept past the ball's life, which the events do not allow; kept
    // so that such a path says what went wrong.
    if (isDestroyed()) {
        eng::Log::warning(displayString() + " 未解除事件");
        return;
    }
    gameObject().destroy();
    // A ball on its way out finishes no motion: otherwise a leg ending later in this frame would report
    // into the run that was just discarded (a NOT box half-way through its turn would still make its
    // output ball, and that ball would run into the next run).
    if (auto* mover = gameObject().getComponent<MoveWork>()) mover->e.stop();
}

void Ball::ResetPass() {
    RemoveSelf();
}
void Ball::ResetTheLot() {
    RemoveSelf();
}

void Ball::NextSceneClearEvent() {
    ControlGame::ResetPass.unsubscribe(this, &Ball::ResetPass);
    ControlGame::ResetLotForBall.unsubscribe(this, &Ball::ResetTheLot);
    if (Manager::Mis) Manager::Mis->ClearEvents.unsubscribe(this, &Ball::NextSceneClearEvent);
}

void Ball::DestroyAnim() {
    startRoutine(ShrinkRoutine(1.0f));
}

// Not paced by the run speed: the shrink always takes its duration.
eng::Routine Ball::ShrinkRoutine(float duration) {
    float t = duration;
    for (;;) {
        t -= eng::Time::deltaTime();
        transform().setLocalScale({t / duration, 1, 1});
        if (t < 0) {
            ResetPass();
            co_return;
        }
        co_await eng::nextFrame();
    }
}

void Ball::reflect(eng::Reflector& r) {
    RB_REF(r, meshRend);
    r.event("ActionEndBall", actionEndBall_, true, false);
}

}  // namespace rb
