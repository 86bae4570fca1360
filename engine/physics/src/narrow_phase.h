#pragma once
// Exact shape tests for swept contact detection (private to engine/physics).
// Everything is in double precision: positions come in as floats, but the entry parameters of two
// volumes a body reaches almost together must still sort the right way.
#include <cstdint>
#include <glm/glm.hpp>

namespace eng::phys {

using D3 = glm::dvec3;
using DM3 = glm::dmat3;

enum class ShapeKind : std::uint8_t { Sphere, Box };

struct Shape {
    ShapeKind kind = ShapeKind::Sphere;
    D3 center{0.0};
    double radius = 0;  // sphere
    DM3 axes{1.0};      // box: unit axes as columns
    D3 half{0.0};       // box: half extents along the axes
    D3 extent{0.0};     // half size of the world-aligned bounding box

    static Shape sphere(const D3& c, double r);
    static Shape box(const D3& c, const DM3& axes, const D3& half);
};

// True when every number of the shape is finite. A damaged position or size touches nothing.
bool finite(const Shape& s);
bool finite(const D3& v);

// Moves `body` by t * delta for t in [0, 1]. Returns false when it never touches `volume`; else the
// first and last t at which the two overlap (touching counts). Convex shapes under a straight motion
// overlap during one interval, so [t0, t1] is all of it. A shape that overlaps at t = 0 gets exactly
// t0 = 0. Shapes and delta must be finite (see finite()): callers check them once, not per test.
bool sweepInterval(const Shape& body, const D3& delta, const Shape& volume, double& t0, double& t1);

// True when the two shapes overlap where they stand.
inline bool overlaps(const Shape& a, const Shape& b) {
    double t0, t1;
    return finite(a) && finite(b) && sweepInterval(a, D3(0.0), b, t0, t1);
}

}  // namespace eng::phys
