#pragma once
// Level 9, the full adder in free play: two 4-bit numbers added one bit column at a time by the
// machine's own balls. The panels set A and B, start and reset the pass, switch play, pause (single
// steps) and turbo, and change the ball speed; the output view reveals the sum column by column.

namespace eng {
class Scene;
}

namespace rb::scenes {

void buildFullLevel(eng::Scene& scene, int level);

}  // namespace rb::scenes
