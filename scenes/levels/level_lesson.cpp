// Level 0, the first lesson: ball A rolls onto a reading head, whose wires and lamp light up in the
// ball's colour; a ball of the same colour is laid further on and rolls into the result slot. The tables
// teach that a white ball is 1 and a black one 0; there is no input B.
#include "levels/gate_scene.h"
#include "levels/levels.h"
#include "levels/machines.h"

namespace rb::scenes {

void buildLessonLevel(eng::Scene& scene, int level) {
    GateLevelDesign d;
    d.level = level;
    d.controller = GateController::Lesson;
    d.machine = machines::lesson();
    d.showB = false;
    d.tables = {rows({"101"}), rows({"000", "101"})};
    d.guide = true;
    d.tips = {"TipLesson", "TipTable"};
    buildGateLevel(scene, d);
}

}  // namespace rb::scenes
