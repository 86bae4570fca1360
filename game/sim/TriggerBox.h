#pragma once
// TriggerBox: one volume that pairs the balls entering it (first A, second B), evaluates its gate and
// sets the value of an output ball standing in the layout. In NOT mode every ball sets the output to
// its inverse. Never reset: an odd ball left from one run pairs with the first ball of the next.
//
// The box must carry no Rigidbody: a collider with a body is a ball to the contact world, and balls
// never touch each other.
#include <cstdint>

#include "eng/component.h"
#include "eng/object.h"
#include "sim/IBall.h"
#include "sim/Logic.h"

namespace eng {
class GameObject;
}

namespace rb {

class TriggerBox : public eng::Component {
    RB_COMPONENT(TriggerBox)
public:
    Logic logicSet = Logic::AND;
    bool inA = false;
    bool inB = false;
    eng::Ref<eng::GameObject> ball;  // the output ball (a BallProperty survives resets)
    eng::Ref<IBall> myBall;
    std::int32_t x = 0;  // balls of the current pair so far

    void ExBall(bool outX);

    void start() override;
    void onTriggerEnter(eng::Collider& other) override;
    void reflect(eng::Reflector& r) override;
};

}  // namespace rb
