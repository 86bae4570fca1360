#pragma once
// LinePower: a wire of a wired gate. It starts every bit column holding setValue but looking idle, and
// shows a value (lit white or black) once a ball or the junction sets it. Its trigger volumes ("Line")
// are where balls touch it; the gate closes them when it fires.
#include <cstdint>
#include <vector>

#include "eng/component.h"
#include "eng/object.h"
#include "eng/render.h"
#include "sim/ILine.h"

namespace eng {
class Collider;
}

namespace rb {

class Logic_AND_OR;

class LinePower : public eng::Component, public ILine {
    RB_COMPONENT(LinePower)
public:
    bool setValue = false;
    bool currentValue = false;
    std::int32_t abSet = 0;  // 0 input A, 1 input B, 2 or more no input
    eng::Ref<eng::MeshRenderer> meshRend;
    eng::MaterialPtr oldMat;  // the idle look
    std::vector<eng::Ref<eng::Collider>> colliders;

    bool GetBool() const override { return currentValue; }
    void SetBool(bool x) override;
    std::int32_t GetABPoint() const override { return abSet; }
    void CloseLine();
    void ResetTheLot();

    void start() override;
    void reflect(eng::Reflector& r) override;

private:
    void NextSceneClearEvent();
    eng::Ref<Logic_AND_OR> gate_;
};

}  // namespace rb
