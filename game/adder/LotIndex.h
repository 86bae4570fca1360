#pragma once
// LotIndex: the adder's bit-column sequencer. A lot (column) starts by opening its entry on the three
// input tracks; when both result tracks (carry-out, sum) have parked their ball the lot ends: the
// controller resets the column and the next lot starts, or after lot 3 the pass ends. Started by the
// controller's early start-up, on the controller's own object.
#include <cstdint>
#include <vector>

#include "eng/component.h"
#include "eng/object.h"
#include "shell/IStartUp.h"

namespace rb {

class ControlFull;
class TrakePlusIn;
class TrakePlusOut;

class LotIndex : public eng::Component, public IStartUp {
    RB_COMPONENT(LotIndex)
public:
    std::vector<eng::Ref<TrakePlusIn>> trakeIn;    // 0 carry-out, 1 sum
    std::vector<eng::Ref<TrakePlusOut>> trakeOut;  // 0 A, 1 B, 2 carry-in
    std::int32_t towEnd = 0;                       // result tracks done in the running lot
    std::int32_t lot = 0;                          // the running lot
    eng::Ref<ControlFull> control;

    static constexpr int kLastLot = 3;

    void StartUp() override;
    void ResetTheLot();
    void ResetThePass();
    void OnClickLotStartOnce(int lot);
    void InBallEvent();
    void LotOnce();

    void reflect(eng::Reflector& r) override;
};

}  // namespace rb
