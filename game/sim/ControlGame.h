#pragma once
// ControlGame: the base of every level controller and the hub of the four level-wide events that tie a
// machine together. The events are class-wide and outlive the scene, so the controller empties them
// when the level is left (ClearAllEvent, on the scene flow's ClearEvents).
//
// A run reset raises ResetPass, then ResetLot, then ResetLotForBall; between two bit columns only the
// last two are raised; PassEnd closes a run. Starting a run raises nothing: moving balls belongs to the
// derived controllers.
#include "eng/component.h"
#include "eng/event.h"
#include "eng/object.h"

namespace rb {

class ControlGame : public eng::Component {
    RB_COMPONENT(ControlGame)
public:
    static inline eng::Event<> ResetPass;        // the run is discarded: every ball of it goes
    static inline eng::Event<> ResetLot;         // the machine returns to its state before a column
    static inline eng::Event<> ResetLotForBall;  // balls marked for column removal go
    static inline eng::Event<> PassEnd;          // the run is over

    void start() override;
    virtual void ClearAllEvent();
    virtual void OnClickResetPassBtu();
    virtual void OnClickStartUpBtu();
    virtual void OnClickPassEnd();
    virtual void OnClickResetTheLot();
    // For callers that hold a controller by reference: a controller that is gone says "This is Null."
    // (after the rolling noise has been stopped) and raises nothing.
    static void OnClickPassEnd(const eng::Ref<ControlGame>& controller);

    void reflect(eng::Reflector& r) override;
};

}  // namespace rb
