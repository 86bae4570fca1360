#pragma once
// LogicII: a compact AND or OR box with one input volume per input. When both inputs have seen a ball
// since its last output, it makes a ball of the result at pointOut and repaints its three line pieces
// and its bulb. It takes no part in the level resets: a half-fed pair waits for its other ball.
//
// Input A records into b/bValue and input B into a/aValue (only the painting tells them apart).
#include <array>

#include "eng/component.h"
#include "eng/object.h"
#include "eng/render.h"

namespace eng {
class GameObject;
}

namespace rb {

class LogicIITrigger;

class LogicII : public eng::Component {
    RB_COMPONENT(LogicII)
public:
    bool isOR = false;
    eng::Ref<eng::GameObject> pointOut;
    eng::Ref<LogicIITrigger> inA;
    eng::Ref<LogicIITrigger> inB;
    bool a = false;       // input B has seen a ball
    bool b = false;       // input A has seen a ball
    bool aValue = false;  // last ball at input B
    bool bValue = false;  // last ball at input A
    bool outValue = false;
    std::array<eng::Ref<eng::MeshRenderer>, 3> lines;
    eng::Ref<eng::MeshRenderer> outBall;

    void OnClickBallInA(bool value);
    void OnClickBallInB(bool value);
    void OnClickOut();
    void OutBall(bool v);
    void MatAction();

    void start() override;
    void reflect(eng::Reflector& r) override;

private:
    void paint(std::size_t line, bool v);
};

}  // namespace rb
