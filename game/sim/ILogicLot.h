#pragma once
// A gate box handed its input balls by a call; it hands the output ball back before returning.
#include <functional>

#include "sim/IBall.h"

namespace rb {

class ILogicLot {
public:
    using Export = std::function<void(IBall&)>;

    virtual ~ILogicLot() = default;

    // One-input gate: export is called with the output ball before this returns.
    virtual void ImportStart(IBall& ballA, const Export& exportBall) = 0;
    // Two-input gate: export is called with the output ball before this returns.
    virtual void ImportStart(IBall& ballA, IBall& ballB, const Export& exportBall) = 0;
};

}  // namespace rb
