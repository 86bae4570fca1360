#pragma once
// What every gate level scene is made of, so that each level's builder only says what differs: its
// machine (a netlist for the layout helper), its controller, its truth tables, guide and tips.
//
// Screen (1920x1080 canvas): the system button top left, the tips beside it; the machine in the middle
// left; the truth table in a column at the right edge, the guide below it; A, B, start and reset along
// the bottom. When a table is complete a card below the table offers the next table (or level) and a
// restart from table 1.
#include <initializer_list>
#include <string>
#include <vector>

#include "layout/layout.h"
#include "levels/GateLevel.h"

namespace eng {
class Scene;
}  // namespace eng

namespace rb::scenes {

enum class GateController { Solo, SoloTwo, Lesson };

struct GateLevelDesign {
    int level = 1;
    GateController controller = GateController::Solo;
    layout::Netlist machine;
    bool showB = true;  // false: the machine has no input B, the panel hides it and the tables show none
    // 1 to 4 tables of distinct rows, played in order: [A, B, output] rows, or [A, B, sum, carry] rows
    // for the half adder. No tables: free play with the half adder's result display.
    std::vector<std::vector<Row>> tables;
    bool guide = false;             // the three timed guide panels
    std::vector<std::string> tips;  // text keys, one tip button each
};

void buildGateLevel(eng::Scene& scene, const GateLevelDesign& design);

// A table from rows written as digits: rows({"000", "011"}).
std::vector<Row> rows(std::initializer_list<const char*> digits);

}  // namespace rb::scenes
