// Level 4, NAND: an AND gate feeding a NOT track.
#include "levels/gate_scene.h"
#include "levels/levels.h"
#include "levels/machines.h"

namespace rb::scenes {

void buildNandLevel(eng::Scene& scene, int level) {
    GateLevelDesign d;
    d.level = level;
    d.machine = machines::nandGate();
    d.tables = {rows({"110", "001"}), rows({"001", "011", "101", "110"})};
    d.tips = {"TipNAND"};
    buildGateLevel(scene, d);
}

}  // namespace rb::scenes
