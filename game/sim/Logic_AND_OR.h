#pragma once
// Logic_AND_OR: the hub of a wired gate, on the gate's root object. Every wire of the gate, the junction
// (if any) and the lamp lie on this object or below it. Each ball that has touched its second wire
// reports here with its switch; when both inputs have reported the gate fires: wires close, every
// switch runs once more (A before B), the junction and lamp settle, and the lamp makes the output ball.
// The result comes only from the balls' switches, never from reading the inputs.
#include <cstdint>

#include "eng/component.h"
#include "eng/event.h"

namespace rb {

class Logic_AND_OR : public eng::Component {
    RB_COMPONENT(Logic_AND_OR)
public:
    eng::Event<> actionA;
    eng::Event<> actionB;
    eng::Event<> actionLine;
    eng::Event<> actionOutValue;
    eng::Event<> actionOutBall;
    eng::Event<> closeLine;
    bool a = false;
    bool b = false;

    // action: the ball's switch, kept until the column reset (and dropped if the ball goes first).
    void InBallReady(const eng::Event<>::Handler& action, std::int32_t abSet);
    void ResetTheLot();

    void start() override;
    void reflect(eng::Reflector& r) override;

private:
    void AnimationSetOff();
    void OnTrickSetOff();
};

}  // namespace rb
