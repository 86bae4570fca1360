#include "sim/Common.h"

#include "eng/log.h"

namespace rb {

bool Common::LogicSetToDo(bool inA, bool inB, Logic logicSet) {
    switch (logicSet) {
        case Logic::NOT:
            eng::Log::error("这里不做单个输入的非门");
            return inA;
        case Logic::AND:
            return inA && inB;
        case Logic::NAND:
            return !(inA && inB);
        case Logic::OR:
            return inA || inB;
        case Logic::NOR:
            return !(inA || inB);
        case Logic::XOR:
            return inA != inB;
        case Logic::XNOR:
            return inA == inB;
    }
    // Layouts store the kind as a plain number, so anything may arrive here.
    eng::Log::error("");
    return false;
}

}  // namespace rb
