// Level 7, the half adder in free play: the XOR machine gives the sum, its AND the carry, and both
// input balls leave together. No tables: each run shows A + B and the two-bit result.
#include "levels/gate_scene.h"
#include "levels/levels.h"
#include "levels/machines.h"

namespace rb::scenes {

void buildHalfFreeLevel(eng::Scene& scene, int level) {
    GateLevelDesign d;
    d.level = level;
    d.controller = GateController::SoloTwo;
    d.machine = machines::halfAdder();
    d.tips = {"TipHalf"};
    buildGateLevel(scene, d);
}

}  // namespace rb::scenes
