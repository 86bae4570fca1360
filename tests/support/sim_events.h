#pragma once
// The machine's own level events, for tests that stand on sim alone: static, so every scene's
// listeners stay on them until cleared.
#include "sim/ControlGame.h"

namespace rbtest {

inline void clearSimEvents() {
    rb::ControlGame::ResetPass.clear();
    rb::ControlGame::ResetLot.clear();
    rb::ControlGame::ResetLotForBall.clear();
    rb::ControlGame::PassEnd.clear();
}

}  // namespace rbtest
