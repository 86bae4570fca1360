// Level 8, the half adder with tables: rows of A, B, sum and carry, the carry read as the high bit.
#include "levels/gate_scene.h"
#include "levels/levels.h"
#include "levels/machines.h"

namespace rb::scenes {

void buildHalfLevel(eng::Scene& scene, int level) {
    GateLevelDesign d;
    d.level = level;
    d.controller = GateController::SoloTwo;
    d.machine = machines::halfAdder();
    d.tables = {rows({"0110", "1101"}), rows({"0000", "0110", "1010", "1101"})};
    d.tips = {"TipHalf"};
    buildGateLevel(scene, d);
}

}  // namespace rb::scenes
