#pragma once
// Level 6, the binary lesson: seven animated steps on a shelf of four marbles, a narrator line typed out
// under them, and Next.
#include "eng/scene.h"

namespace rb::scenes {

void buildBinaryLevel(eng::Scene& scene, int level);

}  // namespace rb::scenes
