/*
 * Counts the balls that reach the result tracks and treats a full set as the end of a lot. Each
 * lot end goes to the controller, which is asked either to reset the column and run the next lot
 * or to end the pass.
 */
#include "adder/LotIndex.h"

#include <string>

#include "adder/ControlFull.h"
#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/reflect.h"
#include "sim/PlusTrakes.h"

namespace rb {

void LotIndex::StartUp() {
    control = gameObject().getComponent<ControlFull>();
    if (!control) eng::Log::error(displayString() + ": no ControlFull on this object");
    for (auto& t : trakeIn) {
        if (t) {
            static_cast<ITrake&>(*t).ActionEndTrake().subscribe(this, &LotIndex::InBallEvent);
        } else {
            eng::Log::error(displayString() + ": a result track is not set");
        }
    }
    towEnd = 0;
    lot = 0;
}

void LotIndex::ResetTheLot() {
    towEnd = 0;
}

void LotIndex::ResetThePass() {
    lot = 0;
}

void LotIndex::OnClickLotStartOnce(int l) {
    eng::Log::info("OnClick Lot once. " + std::to_string(l));
    lot = l;
    for (std::size_t i = 0; i < 3; ++i) {
        if (i < trakeOut.size() && trakeOut[i]) {
            trakeOut[i]->OnClickStart(l);
        } else {
            eng::Log::thisIsNull();
        }
    }
}

void LotIndex::InBallEvent() {
    ++towEnd;
    // With two result tracks the first arrival leaves the count at 1 and the second ends the lot;
    // it is cleared before LotOnce so the next lot counts from 0.
    if (towEnd == std::int32_t(trakeIn.size())) {
        towEnd = 0;
        LotOnce();
    }
}

void LotIndex::LotOnce() {
    eng::Log::info("<color=#AAAA00>Lot end.</color>");
    ++lot;
    if (!control) {
        eng::Log::thisIsNull();
        return;
    }
    // lot is already advanced here: finishing lot 2 gives 3 and goes on, finishing lot 3 gives 4
    // and ends the pass.
    if (lot > kLastLot) {
        eng::Log::info("<color=#00AA00>Plus lot 4 end.</color>");
        control->OnClickPassEnd();
        return;
    }
    control->OnClickResetTheLot();
    control->OnClickLotOnce(lot);
    eng::Log::info("Reset lot once.");
}

void LotIndex::reflect(eng::Reflector& r) {
    RB_LIST(r, trakeIn);
    RB_LIST(r, trakeOut);
    RB_REF(r, control);
}

}  // namespace rb
