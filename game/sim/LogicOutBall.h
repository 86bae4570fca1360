#pragma once
// LogicOutBall: the output lamp of a wired gate, on the object that also carries the lamp's wire. It
// shows that wire's value (lit or dark, with its light when lightOpen) and makes the output ball at
// ballOutPoint, which the layout puts inside the next track's entry volume (or a result slot).
#include "eng/component.h"
#include "eng/object.h"
#include "eng/render.h"

namespace eng {
class GameObject;
}

namespace rb {

class LinePower;

class LogicOutBall : public eng::Component {
    RB_COMPONENT(LogicOutBall)
public:
    eng::Ref<eng::GameObject> ballOutPoint;
    eng::Ref<eng::MeshRenderer> meshRend;  // the bulb
    eng::Ref<eng::PointLight> pointLight;
    bool lightOpen = false;
    eng::MaterialPtr oldMat;  // the dark, idle look
    eng::Ref<LinePower> lineSet;
    bool value = false;

    void GetValue();
    void CopyBallOut();
    void ResetTheLot();

    void start() override;
    void reflect(eng::Reflector& r) override;

private:
    void NextSceneClearEvent();
    bool wireValue() const;
};

}  // namespace rb
