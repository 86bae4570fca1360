#pragma once
// LogicBox: a gate box handed its input balls by a call (ILogicLot); it sets its own output ball and
// hands it to the export callback before returning.
//
// The output ball is layout data: exABall names an object carrying an IBall (the editor set-up takes
// the first such child when it is left empty); exA is resolved from it when the box wakes.
#include <functional>

#include "eng/component.h"
#include "eng/object.h"
#include "sim/ILogicLot.h"
#include "sim/Logic.h"

namespace eng {
class GameObject;
}

namespace rb {

class LogicBox : public eng::Component, public ILogicLot {
    RB_COMPONENT(LogicBox)
public:
    Logic setLogic = Logic::AND;
    eng::Ref<eng::GameObject> exABall;
    eng::Ref<IBall> exA;
    bool exABool = false;
    Export exportOneOne;
    Export exportTowOne;

    void ImportStart(IBall& ballA, const Export& exportBall) override;
    void ImportStart(IBall& ballA, IBall& ballB, const Export& exportBall) override;
    // Animation hooks: nothing plays yet, the continuation runs at once.
    void AnimationWork(IBall& ballA, const std::function<void()>& onClickExport);
    void AnimationWork(IBall& ballA, IBall& ballB, const std::function<void()>& onClickAnimEnd);
    void OnClickExportOneOne();
    void OnClickExportTowOne();

    void awake() override;
    void editorSetup() override;
    void reflect(eng::Reflector& r) override;

private:
    bool haveOutput();
};

}  // namespace rb
