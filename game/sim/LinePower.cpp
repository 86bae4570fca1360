/*
 * Keeps a wire's bit, material and colliders in step with the gate around it. Balls set the bit
 * through SetBool, the gate's closeLine switches the colliders off, and ResetLot restores all
 * three for the next column. start gathers what these handlers work on before it subscribes them.
 */
#include "sim/LinePower.h"

#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/physics/collider.h"
#include "eng/reflect.h"
#include "progress/Mission.h"
#include "shell/Manager.h"
#include "shell/MatManager.h"
#include "sim/ControlGame.h"
#include "sim/GetMaterial.h"
#include "sim/Logic_AND_OR.h"

namespace rb {

void LinePower::start() {
    meshRend = gameObject().getComponent<eng::MeshRenderer>();
    // Read before anything lights the wire, because every reset returns to this look.
    oldMat = meshRend ? meshRend->material : nullptr;
    gate_ = gameObject().getComponentInParent<Logic_AND_OR>();
    if (gate_) {
        gate_->closeLine.subscribe(this, &LinePower::CloseLine);
    } else {
        eng::Log::error(displayString() + ": a wire must lie inside a wired gate (Logic_AND_OR)");
    }
    // Emptied first so that colliders already in the list are not entered twice.
    colliders.clear();
    for (auto* c : gameObject().getComponents<eng::Collider>()) colliders.emplace_back(c);
    ControlGame::ResetLot.subscribe(this, &LinePower::ResetTheLot);
    if (Manager::Mis) Manager::Mis->ClearEvents.subscribe(this, &LinePower::NextSceneClearEvent);
    ResetTheLot();
}

void LinePower::SetBool(bool x) {
    currentValue = x;
    if (meshRend && MatManager::Mat) meshRend->material = MatManager::Mat->GetLineMat(x);
}

void LinePower::CloseLine() {
    for (auto& c : colliders)
        if (c) c->setEnabled(false);
}

void LinePower::ResetTheLot() {
    // The material from start returns whatever setValue is: with setValue true, GetBool gives true
    // while the wire keeps this look until the next SetBool.
    if (meshRend) meshRend->material = oldMat;
    currentValue = setValue;
    for (auto& c : colliders)
        if (c) c->setEnabled(true);
}

void LinePower::NextSceneClearEvent() {
    if (gate_) gate_->closeLine.unsubscribe(this, &LinePower::CloseLine);
    ControlGame::ResetLot.unsubscribe(this, &LinePower::ResetTheLot);
    if (Manager::Mis) Manager::Mis->ClearEvents.unsubscribe(this, &LinePower::NextSceneClearEvent);
}

void LinePower::reflect(eng::Reflector& r) {
    RB_REF(r, meshRend);
    RB_LIST(r, colliders);
}

}  // namespace rb
