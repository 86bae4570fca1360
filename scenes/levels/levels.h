#pragma once
// The level builders of the build list: the first lesson, the five gate levels and the two half adder
// levels (levels 6 and 9 are built elsewhere).
#include "eng/scene.h"

namespace rb::scenes {

void buildLessonLevel(eng::Scene& scene);    // level 0
void buildAndLevel(eng::Scene& scene);       // level 1
void buildOrLevel(eng::Scene& scene);        // level 2
void buildNotLevel(eng::Scene& scene);       // level 3
void buildNandLevel(eng::Scene& scene);      // level 4
void buildXorLevel(eng::Scene& scene);       // level 5
void buildHalfFreeLevel(eng::Scene& scene);  // level 7
void buildHalfLevel(eng::Scene& scene);      // level 8

}  // namespace rb::scenes
