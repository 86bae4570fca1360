// Level 1, AND: two switches in series between the power and the lamp. A first table of the two rows
// that differ most, then the whole table.
#include "levels/gate_scene.h"
#include "levels/levels.h"
#include "levels/machines.h"

namespace rb::scenes {

void buildAndLevel(eng::Scene& scene, int level) {
    GateLevelDesign d;
    d.level = level;
    d.machine = machines::andGate();
    d.tables = {rows({"111", "000"}), rows({"000", "010", "100", "111"})};
    d.guide = true;
    d.tips = {"TipAND", "TipTable"};
    buildGateLevel(scene, d);
}

}  // namespace rb::scenes
