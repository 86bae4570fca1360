/*
 * Collects the switches of the balls on both inputs and drives the gate's events in a fixed order.
 * InBallReady stores a switch and runs it at once, so the wires and lamp already show a partial
 * result after one ball; when both sides have reported, OnTrickSetOff runs the full firing
 * sequence.
 */
#include "sim/Logic_AND_OR.h"

#include "eng/game_object.h"
#include "eng/reflect.h"
#include "sim/ControlGame.h"
#include "sim/LineORPoint.h"
#include "sim/LogicOutBall.h"

namespace rb {

void Logic_AND_OR::start() {
    if (auto* junction = gameObject().getComponentInChildren<LineORPoint>())
        actionLine.subscribe(junction, &LineORPoint::LineAction);
    if (auto* lamp = gameObject().getComponentInChildren<LogicOutBall>()) {
        actionOutValue.subscribe(lamp, &LogicOutBall::GetValue);
        actionOutBall.subscribe(lamp, &LogicOutBall::CopyBallOut);
    }
    ControlGame::ResetLot.subscribe(this, &Logic_AND_OR::ResetTheLot);
}

void Logic_AND_OR::InBallReady(const eng::Event<>::Handler& action, std::int32_t abSet) {
    if (abSet != 0) {
        b = true;
        actionB.subscribe(action);
        // Runs every switch stored on this side since the last reset, not just the new one.
        actionB.raise();
    } else {
        a = true;
        actionA.subscribe(action);
        actionA.raise();
    }
    actionLine.raise();
    actionOutValue.raise();
    if (a && b) AnimationSetOff();
}

void Logic_AND_OR::AnimationSetOff() {
    OnTrickSetOff();
}

// The second pass runs A's switches before B's, so power entering on A's side reaches past B's switch
// whichever ball came first.
void Logic_AND_OR::OnTrickSetOff() {
    // The order matters: the switches set the wires, the junction then combines them, and the
    // lamp's ball comes last because it copies the settled wire value.
    closeLine.raise();
    actionA.raise();
    actionB.raise();
    actionLine.raise();
    actionOutValue.raise();
    actionOutBall.raise();
}

void Logic_AND_OR::ResetTheLot() {
    a = false;
    b = false;
    // Stored switches would otherwise run again with the next column's balls.
    actionA.clear();
    actionB.clear();
}

void Logic_AND_OR::reflect(eng::Reflector& r) {
    RB_EVENT(r, actionA, true, false);
    RB_EVENT(r, actionB, true, false);
    RB_EVENT(r, actionLine, true, false);
    RB_EVENT(r, actionOutValue, true, false);
    RB_EVENT(r, actionOutBall, true, false);
    RB_EVENT(r, closeLine, true, false);
}

}  // namespace rb
