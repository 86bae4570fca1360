#pragma once
// The shapes the renderer draws, made in code. Sizes in local units (the object's scale sizes them):
//   Sphere    diameter 1, centred
//   Cube      side 1, centred
//   Cylinder  diameter 1, height 1 along y, centred, capped (rails and wires are chains of uncapped
//             ones, their corners and ends rounded by spheres)
//   Plane     1 x 1 in x and z, facing +y (drawn from both sides)
//   Disc      diameter 1 in x and z, 0.1 thick, centred
// Triangles wind counter-clockwise about their outward normal (right-hand rule).
#include <cstdint>
#include <vector>

#include "eng/math.h"

namespace eng::gl {

struct MeshData {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<std::uint32_t> indices;
};

MeshData makeSphere(int segments, int rings);
MeshData makeCube();
MeshData makeCylinder(int segments, bool caps = true);
MeshData makePlane();

}  // namespace eng::gl
