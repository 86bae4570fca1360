/*
 * Reads the sum and carry bits of a running pass through slots whose colliders are switched on one
 * column at a time. LotActionOnce arms the slot of the new column; the slot's BitAction then
 * brings the ball's bit to a handler, which uses it and disarms the slot. GetScore stores the bit
 * and reports the list so far, while GetScoreCO lays a disc instead. ResetPass disarms every slot.
 */
#include "adder/GetScore.h"

#include <string>

#include "adder/ControlFull.h"
#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/physics/collider.h"
#include "eng/reflect.h"
#include "shell/MatManager.h"
#include "sim/ControlGame.h"
#include "sim/GetMaterial.h"
#include "sim/GetScoreBit.h"
#include "sim/TrakeMove.h"

namespace rb {

// ---- GetScore
bool GetScore::gone() const {
    return isDestroyed() || gameObject().isDestroyed();
}

void GetScore::editorSetup() {
    bits.clear();
    for (const auto& child : gameObject().children()) {
        auto* slot = child->getComponent<GetScoreBit>();
        // Added even when the child has no slot, so that index i stays child i and therefore bit
        // i.
        bits.emplace_back(slot);
        if (auto* c = child->getComponent<eng::Collider>()) {
            c->isTrigger = true;
            c->setEnabled(false);
        }
    }
}

void GetScore::subscribeSlots(std::size_t count) {
    // Calls through these pointers are virtual: for a GetScoreCO they reach its overrides and lay
    // discs.
    void (GetScore::*const actions[])(bool) = {&GetScore::BitAction0, &GetScore::BitAction1,
                                               &GetScore::BitAction2, &GetScore::BitAction3,
                                               &GetScore::BitAction4};
    for (std::size_t i = 0; i < count && i < 5; ++i) {
        if (i < bits.size() && bits[i]) {
            bits[i]->BitAction.subscribe(this, actions[i]);
        } else {
            eng::Log::error(displayString() + ": no slot " + std::to_string(i));
        }
    }
}

void GetScore::start() {
    result.assign(bits.size(), false);
    ControlFull::LotActionOnce.subscribe(this, &GetScore::LotActionOnce);
    ControlGame::ResetPass.subscribe(this, &GetScore::ResetThePass);
    subscribeSlots(5);
    if (MoveToScore) {
        MoveToScore->ActionEndTrake().subscribe(this, &GetScore::BitAction4Start);
    } else {
        eng::Log::error(displayString() + ": the final-carry track is not set");
    }
}

void GetScore::arm(std::size_t slot, bool on) {
    if (slot >= bits.size()) {
        eng::Log::error(displayString() + ": no slot " + std::to_string(slot));
        return;
    }
    GetScoreBit::SetCollider(bits[slot], on);
}

// Clears the bits without reporting them; the output panel resets itself from its own ResetPass
// subscription.
void GetScore::ResetThePass() {
    for (std::size_t i = 0; i < bits.size(); ++i) {
        arm(i, false);
        if (i < result.size()) result[i] = false;
    }
}

void GetScore::LotActionOnce(int k) {
    if (gone()) {
        eng::Log::thisIsNull();
        return;
    }
    lot = k;
    // Checked before the cast, since a negative number would turn into a huge index.
    if (k >= 0) arm(std::size_t(k), true);
}

// Adding 5 and 6 gives the bits 1, 1, 0, 1, 0 from bit 0 up. After column 1 the report is lot 1
// with 1, 1, 0, 0, 0, which reads as 3; after column 3 it reads 11.
void GetScore::record(std::size_t k, int announcedLot, bool v) {
    if (k < result.size()) result[k] = v;
    ControlFull::OnClickScoreReport(announcedLot, result);
    arm(k, false);
}

void GetScore::BitAction0(bool v) {
    record(0, lot, v);
}
void GetScore::BitAction1(bool v) {
    record(1, lot, v);
}
void GetScore::BitAction2(bool v) {
    record(2, lot, v);
}
void GetScore::BitAction3(bool v) {
    record(3, lot, v);
}
void GetScore::BitAction4(bool v) {
    // Passes 4 rather than lot, because no column 4 is ever begun and lot still holds 3.
    record(4, 4, v);
}

// The final carry now rests on slot 4: the slot, armed around it, reads it at the next contacts.
void GetScore::BitAction4Start() {
    arm(4, true);
}

void GetScore::reflect(eng::Reflector& r) {
    RB_LIST(r, bits);
    RB_REF(r, MoveToScore);
}

// ---- GetScoreCO
void GetScoreCO::start() {
    ControlFull::LotActionOnce.subscribe(this, &GetScore::LotActionOnce);
    ControlGame::ResetPass.subscribe(this, &GetScore::ResetThePass);
    // Four slots only, and no final-carry track, which is why GetScore::start is not called here.
    subscribeSlots(4);
    childs.clear();
    // Same order as bits, so childs[i] gives the place of slot i's disc.
    for (const auto& child : gameObject().children()) childs.emplace_back(child.get());
}

void GetScoreCO::ResetThePass() {
    for (std::size_t i = 0; i < bits.size(); ++i) arm(i, false);
}

void GetScoreCO::LotActionOnce(int k) {
    if (k >= 0) arm(std::size_t(k), true);
}

void GetScoreCO::layDisc(std::size_t i, bool v) {
    if (i < childs.size() && childs[i] && MatManager::Mat) {
        MatManager::Mat->InstantiateBasePlane(v, childs[i]->transform().position(), kDiscSize);
    } else {
        eng::Log::error(displayString() + ": cannot lay the disc of carry " + std::to_string(i));
    }
    // Disarmed even when no disc could be laid, so the slot does not read again.
    arm(i, false);
}

void GetScoreCO::reflect(eng::Reflector& r) {
    GetScore::reflect(r);
    RB_LIST(r, childs);
}

}  // namespace rb
