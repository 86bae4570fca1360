/*
 * Lays the input balls and their discs at the entry points of the four columns and recolours them
 * as the input panels change. StartUp subscribes to ResetPass and lays the first set at once; each
 * later reset lays a new set of zeros. InputActionA and InputActionB then pass the panel's bits to
 * recolour, which relies on list index i being column i in balls, discs and bits alike.
 */
#include "adder/InstantiateBall.h"

#include <algorithm>
#include <string>

#include "adder/LotIndex.h"
#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/reflect.h"
#include "eng/render.h"
#include "progress/Mission.h"
#include "shell/Manager.h"
#include "shell/MatManager.h"
#include "sim/Ball.h"
#include "sim/ControlGame.h"
#include "sim/GetMaterial.h"
#include "sim/PlusTrakes.h"

namespace rb {

bool InstantiateBall::gone() const {
    return isDestroyed() || gameObject().isDestroyed();
}

void InstantiateBall::editorSetup() {
    auto* lots = gameObject().getComponent<LotIndex>();
    if (!lots) {
        eng::Log::error(displayString() + ": no LotIndex on this object to take the entry points from");
        return;
    }
    // The order has to match LotIndex::trakeOut: 0 feeds A, 1 feeds B and 2 feeds the carry-in.
    std::vector<eng::Ref<eng::GameObject>>* into[] = {&outPoint4A, &outPoint4B, &outPoint4CI};
    for (std::size_t i = 0; i < 3; ++i) {
        // Emptied before the check, so a track that is not set leaves no old points behind.
        into[i]->clear();
        if (i < lots->trakeOut.size() && lots->trakeOut[i]) *into[i] = lots->trakeOut[i]->inPoint4;
    }
}

void InstantiateBall::StartUp() {
    if (gone()) {
        eng::Log::warning("this is Null.");
        return;
    }
    ControlGame::ResetPass.subscribe(this, &InstantiateBall::ResetThePass);
    if (Manager::Mis) Manager::Mis->ClearEvents.subscribe(this, &InstantiateBall::ClearEvent);
    // The first pass has no reset before it, so its balls are made here.
    ResetThePass();
}

// Takes back both subscriptions made in StartUp; a new one there needs its counterpart here.
void InstantiateBall::ClearEvent() {
    ControlGame::ResetPass.unsubscribe(this, &InstantiateBall::ResetThePass);
    if (Manager::Mis) Manager::Mis->ClearEvents.unsubscribe(this, &InstantiateBall::ClearEvent);
}

void InstantiateBall::ResetThePass() {
    // Emptied first, or the new balls would be appended after the old ones and index i would no
    // longer be column i.
    ballA.clear();
    ballB.clear();
    ballA_BasePlane.clear();
    ballB_BasePlane.clear();
    GetMaterial* mats = MatManager::Mat.get();
    if (!mats) {
        eng::Log::error(displayString() + ": no GetMaterial to make the input balls");
        return;
    }
    auto at = [](const std::vector<eng::Ref<eng::GameObject>>& points,
                 std::size_t i) -> const eng::GameObject* {
        return i < points.size() ? points[i].get() : nullptr;
    };
    for (std::size_t i = 0; i < 4; ++i) {
        const eng::GameObject* pa = at(outPoint4A, i);
        const eng::GameObject* pb = at(outPoint4B, i);
        // Both points are checked before either ball is made, so the A and B lists stay equally
        // long. If column 2 lacks a point, columns 0 and 1 keep their balls, and the carry-in ball
        // is not made either.
        if (!pa || !pb) {
            eng::Log::error(displayString() + ": the entry point of column " + std::to_string(i) +
                            " is not set");
            return;
        }
        ballA.emplace_back(mats->GetBallObj(false, pa->transform().position()).getComponent<Ball>());
        ballB.emplace_back(mats->GetBallObj(false, pb->transform().position()).getComponent<Ball>());
        ballA_BasePlane.emplace_back(
            mats->InstantiateBasePlane(false, pa->transform().position(), kDiscSize));
        ballB_BasePlane.emplace_back(
            mats->InstantiateBasePlane(false, pb->transform().position(), kDiscSize));
    }
    if (const eng::GameObject* carry = at(outPoint4CI, 0)) {
        // Only column 0 gets a carry-in ball here. No reference to it is kept, so the panels' bits
        // never recolour it.
        mats->GetBallObj(false, carry->transform().position());
    } else {
        eng::Log::error(displayString() + ": the carry-in entry of column 0 is not set");
    }
}

void InstantiateBall::recolour(const std::vector<eng::Ref<Ball>>& balls,
                               const std::vector<eng::Ref<Ball>>& discs, const std::vector<bool>& list,
                               const char* name) {
    std::string text;
    // Uses the shorter length, so a set cut short by a missing entry point is still recoloured as
    // far as it goes.
    const std::size_t n = std::min(balls.size(), list.size());
    for (std::size_t i = 0; i < n; ++i) {
        const bool v = list[i];
        if (Ball* ball = balls[i].get()) {
            eng::Log::info(ball->gameObject().name());
            ball->SetBool(v);
        }
        if (i < discs.size()) {
            if (Ball* disc = discs[i].get()) {
                disc->SetBool(v);
                auto* r = disc->gameObject().getComponent<eng::MeshRenderer>();
                // A disc gets its plane material set here as well as its bit; for a ball, SetBool
                // is the only call.
                if (r && MatManager::Mat) r->material = MatManager::Mat->GetMatPlane(v);
            }
        }
        // Bits are written from bit 0 up, so an input of 5 is logged as 1 0 1 0, the reverse of
        // the usual binary notation.
        text += v ? " 1" : " 0";
    }
    eng::Log::info(name + text);
}

void InstantiateBall::InputActionA(const std::vector<bool>& list) {
    if (gone()) {
        eng::Log::thisIsNull();
        return;
    }
    // Keeps a copy, since the list passed in is the panel's own and changes with the next press.
    a = list;
    recolour(ballA, ballA_BasePlane, list, "A ");
}

void InstantiateBall::InputActionB(const std::vector<bool>& list) {
    if (gone()) {
        eng::Log::warning("this is Null.");
        return;
    }
    b = list;
    recolour(ballB, ballB_BasePlane, list, "B ");
}

void InstantiateBall::reflect(eng::Reflector& r) {
    RB_LIST(r, outPoint4A);
    RB_LIST(r, outPoint4B);
    RB_LIST(r, outPoint4CI);
    RB_LIST(r, ballA);
    RB_LIST(r, ballB);
    RB_LIST(r, ballA_BasePlane);
    RB_LIST(r, ballB_BasePlane);
}

}  // namespace rb
