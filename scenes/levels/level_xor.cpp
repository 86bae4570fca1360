// Level 5, XOR, from the parts met so far: copies share A and B between an OR and an AND, a NOT turns
// the AND round, and a last AND lets through what the OR says unless both were 1.
#include "levels/gate_scene.h"
#include "levels/levels.h"
#include "levels/machines.h"

namespace rb::scenes {

void buildXorLevel(eng::Scene& scene, int level) {
    GateLevelDesign d;
    d.level = level;
    d.machine = machines::xorGate();
    d.tables = {rows({"011", "110"}), rows({"000", "011", "101", "110"})};
    d.tips = {"TipXOR"};
    buildGateLevel(scene, d);
}

}  // namespace rb::scenes
