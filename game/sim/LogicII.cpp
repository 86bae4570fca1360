/*
 * Pairs one ball from each input volume and turns the two bits into one output ball. Each entry
 * handler stores its bit, previews it on two line pieces and calls OnClickOut, which does nothing
 * until both flags are up. OutBall then makes the ball, repaints and clears the flags for the next
 * pair.
 */
#include "sim/LogicII.h"

#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/reflect.h"
#include "shell/MatManager.h"
#include "sim/GetMaterial.h"
#include "sim/LogicIITrigger.h"

namespace rb {

void LogicII::start() {
    if (inA) inA->ballIn.subscribe(this, &LogicII::OnClickBallInA);
    if (inB) inB->ballIn.subscribe(this, &LogicII::OnClickBallInB);
    outValue = false;
    a = false;
    b = false;
}

void LogicII::paint(std::size_t line, bool v) {
    if (line < lines.size() && lines[line] && MatManager::Mat)
        lines[line]->material = MatManager::Mat->GetLineMat(v);
}

void LogicII::OnClickBallInA(bool value) {
    // A second ball here before the other input has one just replaces the stored bit.
    bValue = value;
    b = true;
    paint(0, value);
    paint(isOR ? 2 : 1, value);
    OnClickOut();
}

void LogicII::OnClickBallInB(bool value) {
    aValue = value;
    a = true;
    if (isOR) {
        paint(0, value);
        paint(1, value);
    } else {
        paint(1, value);
        paint(2, value);
    }
    OnClickOut();
}

void LogicII::OnClickOut() {
    if (!a || !b) return;
    // This only raises outValue, so a 0 result relies on the last OutBall having left it false.
    if (isOR ? (aValue || bValue) : (aValue && bValue)) outValue = true;
    OutBall(outValue);
}

void LogicII::OutBall(bool v) {
    if (MatManager::Mat && pointOut) {
        MatManager::Mat->GetBallObj(v, pointOut->transform().position());
    } else {
        eng::Log::error(displayString() + ": cannot make the output ball (no GetMaterial or no pointOut)");
    }
    // Has to come before the clearing below, since it paints from outValue.
    MatAction();
    outValue = false;
    a = false;
    b = false;
}

void LogicII::MatAction() {
    paint(0, outValue);
    paint(1, isOR ? aValue : bValue);
    paint(2, isOR ? outValue : aValue);
    if (outBall && MatManager::Mat) outBall->material = MatManager::Mat->GetMat(outValue);
}

void LogicII::reflect(eng::Reflector& r) {
    RB_REF(r, pointOut);
    RB_REF(r, inA);
    RB_REF(r, inB);
    RB_LIST(r, lines);
    RB_REF(r, outBall);
}

}  // namespace rb
