// Level 3, NOT: the NOT track turns a ball into its opposite. B is no part of this machine, so the
// panel hides it and the tables have no B column.
#include "levels/gate_scene.h"
#include "levels/levels.h"
#include "levels/machines.h"

namespace rb::scenes {

void buildNotLevel(eng::Scene& scene, int level) {
    GateLevelDesign d;
    d.level = level;
    d.machine = machines::notGate();
    d.showB = false;
    d.tables = {rows({"001"}), rows({"001", "100"})};
    d.tips = {"TipNOT"};
    buildGateLevel(scene, d);
}

}  // namespace rb::scenes
