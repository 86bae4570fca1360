// Level 2, OR: two switches side by side, joined before the lamp.
#include "levels/gate_scene.h"
#include "levels/levels.h"
#include "levels/machines.h"

namespace rb::scenes {

void buildOrLevel(eng::Scene& scene, int level) {
    GateLevelDesign d;
    d.level = level;
    d.machine = machines::orGate();
    d.tables = {rows({"000", "101"}), rows({"000", "011", "101", "111"})};
    d.guide = true;
    d.tips = {"TipOR"};
    buildGateLevel(scene, d);
}

}  // namespace rb::scenes
