/*
 * Reads the bit of a ball entering the trigger, stores it, passes it on through BitAction and
 * plays two sounds. Objects without an IBall are ignored.
 */
#include "sim/GetScoreBit.h"

#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/physics/collider.h"
#include "eng/reflect.h"
#include "present/AudioManager.h"
#include "shell/Manager.h"
#include "sim/IBall.h"

namespace rb {

void GetScoreBit::editorSetup() {
    colli = gameObject().getComponent<eng::Collider>();
}

void GetScoreBit::awake() {
    if (!colli) colli = gameObject().getComponent<eng::Collider>();
}

void GetScoreBit::SetCollider(bool x) {
    if (isDestroyed()) {
        eng::Log::thisIsNull();
        return;
    }
    if (colli) colli->setEnabled(x);
}

// Tests the reference before calling through it, because the member overload needs an object to
// run its own destroyed check on.
void GetScoreBit::SetCollider(const eng::Ref<GetScoreBit>& slot, bool x) {
    if (!slot) {
        eng::Log::thisIsNull();
        return;
    }
    slot->SetCollider(x);
}

void GetScoreBit::onTriggerEnter(eng::Collider& other) {
    auto* ball = other.gameObject().getComponent<IBall>();
    if (!ball) return;
    bool v = ball->GetBool();
    vilue = v;
    // Raised after vilue is written, so a handler reading the slot sees the new bit.
    BitAction.raise(v);
    if (auto* audio = Manager::Audio.get()) {
        audio->AnimSoundPlay(1);
        audio->UISound(5);
    }
}

void GetScoreBit::reflect(eng::Reflector& r) {
    RB_REF(r, colli);
    RB_EVENT(r, BitAction, true, false);
}

}  // namespace rb
