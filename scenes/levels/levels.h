#pragma once
// The level builders of the build list: the first lesson, the five gate levels and the two half adder
// levels (the binary lesson and the full adder are built elsewhere). Each is told its level's number
// from the catalogue.
#include "eng/scene.h"

namespace rb::scenes {

void buildLessonLevel(eng::Scene& scene, int level);
void buildAndLevel(eng::Scene& scene, int level);
void buildOrLevel(eng::Scene& scene, int level);
void buildNotLevel(eng::Scene& scene, int level);
void buildNandLevel(eng::Scene& scene, int level);
void buildXorLevel(eng::Scene& scene, int level);
void buildHalfFreeLevel(eng::Scene& scene, int level);
void buildHalfLevel(eng::Scene& scene, int level);

}  // namespace rb::scenes
