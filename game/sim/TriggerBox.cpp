/*
 * Turns the values of entering balls into the value of one output ball. start resolves that ball
 * once into myBall; onTriggerEnter then keeps its place in the pair in x and passes each result to
 * ExBall.
 */
#include "sim/TriggerBox.h"

#include <string>

#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/physics/collider.h"
#include "eng/physics/rigidbody.h"
#include "eng/reflect.h"
#include "sim/Common.h"

namespace rb {

namespace {
const char* word(bool v) {
    return v ? "True" : "False";
}
}  // namespace

void TriggerBox::start() {
    if (auto* box = gameObject().getComponent<eng::BoxCollider>()) box->isTrigger = true;
    if (auto* body = gameObject().getComponent<eng::Rigidbody>()) body->isKinematic = true;
    myBall = ball ? ball->getComponent<IBall>() : nullptr;
    if (!myBall) eng::Log::error(displayString() + ": the output ball is not set");
}

void TriggerBox::onTriggerEnter(eng::Collider& other) {
    auto* entering = other.gameObject().getComponent<IBall>();
    if (!entering) return;
    bool v = entering->GetBool();
    // NOT needs a single ball, so it returns before the pairing and leaves x, inA and inB
    // untouched.
    if (logicSet == Logic::NOT) {
        eng::Log::info(std::string("NOT in ball") + word(v));
        ExBall(!v);
        return;
    }
    eng::Log::info(std::to_string(x) + " In ball is " + word(v));
    // With AND, a true ball sets inA and x = 1; a false ball after it sets inB, the pair (true,
    // false) is evaluated, and x returns to 0.
    if (x == 1) {
        inB = v;
        ExBall(Common::LogicSetToDo(inA, inB, logicSet));
        x = 0;
    } else if (x == 0) {
        inA = v;
        x = 1;
    }
}

void TriggerBox::ExBall(bool outX) {
    if (myBall) myBall->SetBool(outX);
    eng::Log::info(std::string("Out ball is ") + word(outX));
}

void TriggerBox::reflect(eng::Reflector& r) {
    RB_REF(r, ball);
    RB_REF(r, myBall);
}

}  // namespace rb
