/*
 * Raises ballIn with the bit of an entering object that carries an IBall; anything else is
 * ignored.
 */
#include "sim/LogicIITrigger.h"

#include "eng/game_object.h"
#include "eng/physics/collider.h"
#include "eng/reflect.h"
#include "sim/IBall.h"

namespace rb {

void LogicIITrigger::onTriggerEnter(eng::Collider& other) {
    if (auto* ball = other.gameObject().getComponent<IBall>()) ballIn.raise(ball->GetBool());
}

void LogicIITrigger::reflect(eng::Reflector& r) {
    RB_EVENT(r, ballIn, true, false);
}

}  // namespace rb
