#pragma once
// The one truth function every two-input gate of the machine goes through.
#include "sim/Logic.h"

namespace rb {

class Common {
public:
    Common() = delete;

    // NOT is not inverted here (one-ball gates invert on their own): it logs an error and gives inA.
    // A number outside Logic logs an empty error line and gives false. Nothing is thrown.
    static bool LogicSetToDo(bool inA, bool inB, Logic logicSet);
};

}  // namespace rb
