/*
 * Works out a gate's result from one or two input balls and passes the box's own output ball to
 * the caller's callback. ImportStart stores the callback, AnimationWork runs the matching
 * OnClickExport method, and that one calls the callback, all inside the same call.
 */
#include "sim/LogicBox.h"

#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/reflect.h"
#include "sim/Common.h"

namespace rb {

void LogicBox::editorSetup() {
    if (exABall) return;
    for (auto& c : gameObject().children())
        if (c->getComponent<IBall>()) {
            exABall = c.get();
            return;
        }
}

void LogicBox::awake() {
    if (exABall) exA = exABall->getComponent<IBall>();
}

bool LogicBox::haveOutput() {
    // Looks the ball up again if awake found none, so an exABall filled in after waking still
    // works.
    if (!exA && exABall) exA = exABall->getComponent<IBall>();
    if (exA) return true;
    eng::Log::error(displayString() + ": the output ball is not set; nothing exported");
    return false;
}

void LogicBox::ImportStart(IBall& ballA, const Export& exportBall) {
    // Must be stored before AnimationWork, whose continuation reads it.
    exportOneOne = exportBall;
    if (setLogic == Logic::NOT) {
        if (exA) exA->SetBool(!ballA.GetBool());
    } else {
        eng::Log::error("Logic 盒子设置错误");
    }
    AnimationWork(ballA, [this] { OnClickExportOneOne(); });
}

void LogicBox::ImportStart(IBall& ballA, IBall& ballB, const Export& exportBall) {
    if (setLogic == Logic::NOT) eng::Log::error("Logic 盒子设置错误");
    exportTowOne = exportBall;
    // The two-ball result waits in exABool and reaches exA only in OnClickExportTowOne, after the
    // animation hook; the NOT path writes exA directly, before the hook.
    exABool = Common::LogicSetToDo(ballA.GetBool(), ballB.GetBool(), setLogic);
    AnimationWork(ballA, ballB, [this] { OnClickExportTowOne(); });
}

void LogicBox::AnimationWork(IBall&, const std::function<void()>& onClickExport) {
    onClickExport();
}

void LogicBox::AnimationWork(IBall&, IBall&, const std::function<void()>& onClickAnimEnd) {
    onClickAnimEnd();
}

void LogicBox::OnClickExportOneOne() {
    if (haveOutput() && exportOneOne) exportOneOne(*exA);
}

void LogicBox::OnClickExportTowOne() {
    if (!haveOutput()) return;
    exA->SetBool(exABool);
    if (exportTowOne) exportTowOne(*exA);
}

void LogicBox::reflect(eng::Reflector& r) {
    RB_REF(r, exABall);
    RB_REF(r, exA);
}

}  // namespace rb
