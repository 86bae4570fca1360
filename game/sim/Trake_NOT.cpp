/*
 * Inverts a ball by a relay of three. The entering ball runs to inEndPoint while the plate turns;
 * its arrival sends the inverse ball, made on entry, from backPoint to outStartPoint. That arrival
 * makes another ball of the same value, which runs to outPoint and ends the track's run. outValue
 * is set on entry and serves all the stages, so it has to stay unchanged until the last ball is
 * made.
 */
#include "sim/Trake_NOT.h"

#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/physics/collider.h"
#include "eng/reflect.h"
#include "eng/time.h"
#include "present/AudioManager.h"
#include "shell/Manager.h"
#include "shell/MatManager.h"
#include "sim/GetMaterial.h"
#include "sim/RunSpeed.h"

namespace rb {

void Trake_NOT::OnClickBallIn(eng::GameObject& other) {
    inBallObj = other;
    if (inPoint) other.transform().setPosition(inPoint->transform().position());
    auto* in = other.getComponent<IBall>();
    // An object that is no ball counts as 0 and so gives 1.
    outValue = !(in && in->GetBool());
    if (MatManager::Mat && backPoint) {
        upBallObj = MatManager::Mat->GetBallObj(outValue, backPoint->transform().position());
    } else {
        eng::Log::error(displayString() + ": cannot make the inverse ball (no GetMaterial or no backPoint)");
    }
    if (colli) colli->setEnabled(false);
    if (!moveNow) {
        inBallOk = true;
        if (!parentOk) return;
    }
    MoveBall(other);
}

// The argument goes unused, because a gate that opens after the ball came passes the track's own
// object.
void Trake_NOT::MoveBall(eng::GameObject&) {
    AnimMove(outValue);
}

void Trake_NOT::AnimMove(bool x) {
    // Two turns at once would both write the plate's angles.
    turning_.stop();
    if (notPlane) turning_ = startRoutine(RotaMove(notPlane, x));
    MoveInBall();
}

PointPath Trake_NOT::leg(const eng::Ref<eng::GameObject>& from, const eng::Ref<eng::GameObject>& to) const {
    if (!from || !to) {
        eng::Log::error(displayString() + ": a point of the box is not set");
        // MoveWork refuses an empty path with an error line, so a missing point starts no leg
        // there.
        return {};
    }
    return {from->transform().position(), to->transform().position()};
}

void Trake_NOT::MoveInBall() {
    auto* ball = inBallObj ? inBallObj->getComponent<IBall>() : nullptr;
    if (!ball) {
        eng::Log::thisIsNull();
        return;
    }
    // Subscribed before the start, so that the arrival cannot be missed.
    ball->ActionEndBall().subscribe(this, &Trake_NOT::UpOutBall);
    ball->BallMoveStart(leg(inPoint, inEndPoint), turboSpeed, lotDestroyBall);
}

void Trake_NOT::UpOutBall() {
    if (auto* audio = Manager::Audio.get()) audio->UISound(5);
    auto* up = upBallObj ? upBallObj->getComponent<IBall>() : nullptr;
    if (!up) {
        eng::Log::thisIsNull();
        return;
    }
    up->ActionEndBall().subscribe(this, &Trake_NOT::MoveOutBall);
    up->BallMoveStart(leg(backPoint, outStartPoint), turboSpeed, lotDestroyBall);
}

void Trake_NOT::MoveOutBall() {
    if (!MatManager::Mat || !outStartPoint) {
        eng::Log::error(displayString() +
                        ": cannot make the output ball (no GetMaterial or no outStartPoint)");
        return;
    }
    outBallObj = MatManager::Mat->GetBallObj(outValue, outStartPoint->transform().position());
    // Only this last ball goes into b, so OnClickMoveEnd detaches from the right one.
    b = outBallObj->getComponent<IBall>();
    if (!b) return;
    b->ActionEndBall().subscribe(this, &TrakeMove::OnClickMoveEnd);
    b->BallMoveStart(leg(outStartPoint, outPoint), turboSpeed, lotDestroyBall);
}

// The turn is not trimmed: it stops at the first step that reaches 90 degrees or more.
eng::Routine Trake_NOT::RotaMove(eng::Ref<eng::GameObject> obj, bool x) {
    if (!obj) co_return;
    // Each step sets this start angle plus the whole turn so far, so nothing is read back from the
    // plate.
    const eng::Vec3 e = obj->transform().localEulerAngles();
    float t = 0;
    for (;;) {
        if (t >= 90) co_return;
        // The speed is read at every step, so a change takes effect in mid-turn. With 0.02 s a
        // step and speed 1 a step adds 4 degrees: 22 steps give 88, the 23rd gives 92 and the turn
        // ends there.
        t += eng::Time::deltaTime() * 200.0f * float(RunSpeed());
        // The plate may have been destroyed while the routine waited for the next frame.
        if (!obj) co_return;
        obj->transform().setLocalEulerAngles({e.x, x ? e.y + t : e.y - t, e.z});
        co_await eng::nextFrame();
    }
}

// The turn in progress stops too, or its next step would undo the reset.
void Trake_NOT::ResetTheLot() {
    TrakeMove::ResetTheLot();
    turning_.stop();
    // Without this the next turn would start from where the last one ended.
    if (notPlane) notPlane->transform().setLocalEulerAngles({0, 0, 0});
}

void Trake_NOT::reflect(eng::Reflector& r) {
    TrakeMove::reflect(r);
    RB_REF(r, backPoint);
    RB_REF(r, inEndPoint);
    RB_REF(r, outStartPoint);
    RB_REF(r, notPlane);
    RB_REF(r, inBallObj);
    RB_REF(r, upBallObj);
    RB_REF(r, outBallObj);
}

}  // namespace rb
