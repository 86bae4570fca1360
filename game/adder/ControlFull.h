#pragma once
// ControlFull: the full adder's level controller. Adds seven level-wide events to ControlGame's four,
// publishes the column sequencer (Lot) and the input-ball maker (Inst) of its own object at early
// start-up, and at start-up wires the panels to them. ControlFullUI publishes the three panels (input,
// play/pause, speed) and locks or frees the input panel; PlusButtonUI holds the input panel's parts.
//
// One pass: the start button raises LotActionOnce(0); the sequencer runs lots 0..3 and ends the pass.
// The reset button discards the pass (ResetPass, then ResetLot and ResetLotForBall).
#include <cstdint>
#include <vector>

#include "eng/component.h"
#include "eng/event.h"
#include "eng/object.h"
#include "shell/IStartUp.h"
#include "sim/ControlGame.h"

namespace eng {
class Button;
class GameObject;
class Shadow;
}  // namespace eng

namespace rb {

class InputButton;
class InstantiateBall;
class LotIndex;
class PlayButtonUI;
class SpeedButtonUI;

class ControlFull : public ControlGame {
    RB_COMPONENT(ControlFull)
public:
    static inline eng::Ref<LotIndex> Lot;
    static inline eng::Ref<InstantiateBall> Inst;

    static inline eng::Event<int> LotActionOnce;  // a lot (bit column 0..3) begins
    static inline eng::Event<> StepActionAll;     // turbo: every stage open
    static inline eng::Event<> StepPause;         // pause, or a single step when paused
    static inline eng::Event<> StepPlaying;       // back to play
    // The panel's bits after every change; element i is bit i.
    static inline eng::Event<const std::vector<bool>&> InputActionA;
    static inline eng::Event<const std::vector<bool>&> InputActionB;
    // A result bit was read: the highest valid bit (0..4) and every bit read in this pass so far.
    static inline eng::Event<int, const std::vector<bool>&> ScoreAction;

    // After the panel holder and the step sequencer (their start-up runs first); its early start-up
    // after the scene registry's.
    int executionOrder() const override;
    void awake() override;
    void start() override;
    void reflect(eng::Reflector& r) override;

    void ClearAllEvent() override;
    void OnClickStartUpBtu() override;
    // The speed panel's speed function: one step faster (true) or slower (false), clamped to 1..4.
    std::int32_t OnClickSetSpeed(bool faster);
    void OnClickLotOnce(int lot);
    static void OnClickScoreReport(int lot, const std::vector<bool>& result);
};

class PlusButtonUI : public eng::Component, public IStartUp {
    RB_COMPONENT(PlusButtonUI)
public:
    eng::Ref<InputButton> inputButtonA;
    eng::Ref<InputButton> inputButtonB;
    eng::Ref<eng::Button> plusBtu;   // start
    eng::Ref<eng::Button> resetBtu;  // reset
    eng::Ref<eng::Shadow> plusShadow;

    void StartUp() override {}
    void reflect(eng::Reflector& r) override;
};

class ControlFullUI : public eng::Component {
    RB_COMPONENT(ControlFullUI)
public:
    eng::Ref<eng::GameObject> plusPanel;   // carries a PlusButtonUI
    eng::Ref<eng::GameObject> playPanel;   // carries a PlayButtonUI
    eng::Ref<eng::GameObject> speedPanel;  // carries a SpeedButtonUI

    static inline eng::Ref<PlusButtonUI> PlusBtu;
    static inline eng::Ref<PlayButtonUI> PlayBtu;
    static inline eng::Ref<SpeedButtonUI> SpeedBtu;

    int executionOrder() const override;
    void start() override;
    void reflect(eng::Reflector& r) override;

    void OnClickPlus();
    void OnclickReset();
};

}  // namespace rb
