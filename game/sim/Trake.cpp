#include "sim/Trake.h"

#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/physics/collider.h"
#include "eng/reflect.h"
#include "sim/ControlGame.h"
#include "sim/GetMaterial.h"
#include "shell/MatManager.h"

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
        taken = &MatManager::Mat->GetBallObj(source->GetBool(), other.transform().position());
    }
    ballObj = taken;
    if (inPoint) taken->transform().setPosition(inPoint->transform().position());
    if (!moveNow) {
        inBallOk = true;
        if (!parentOk) return;
    }
    MoveBall(*taken);
}

void Trake::MoveBall(eng::GameObject& ballObject) {
    ball = ballObject.getComponent<IBall>();
    if (!ball) {
        eng::Log::error(displayString() + ": " + ballObject.name() + " is not a ball");
        return;
    }
    ball->ActionEndBall().subscribe(this, &Trake::OnClickMoveEnd);
    ball->BallMoveStart(GetTrakePoint(pointAmount), turboSpeed, lotDestroyBall);
}

PointPath Trake::GetTrakePoint(std::int32_t count) const {
    PointPath p;
    if (!inPoint || !outPoint) {
        eng::Log::error(displayString() + ": the entry or exit point is not set");
        return p;
    }
    p.push_back(inPoint->transform().position());
    if (count == 4 || count == 3) {
        for (std::size_t i = 0; i < std::size_t(count - 2) && i < turnPoint.size(); ++i)
            if (turnPoint[i]) p.push_back(turnPoint[i]->transform().position());
    }
    p.push_back(outPoint->transform().position());
    return p;
}

void Trake::OnClickMoveEnd() {
    if (ball) ball->ActionEndBall().unsubscribe(this, &Trake::OnClickMoveEnd);
    ActionEndTrake.raise();
}

void Trake::ResetTheLot() {
    if (colli) colli->setEnabled(true);
    parentOk = false;
    inBallOk = false;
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
