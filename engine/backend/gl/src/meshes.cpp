#include "eng/backend/gl/meshes.h"

#include <cmath>

namespace eng::gl {
namespace {

constexpr float kPi = 3.14159265358979f;

std::uint32_t vertex(MeshData& m, Vec3 p, Vec3 n) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    return std::uint32_t(m.positions.size() - 1);
}

void tri(MeshData& m, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    m.indices.insert(m.indices.end(), {a, b, c});
}

// A quad a-b-c-d, counter-clockwise about its normal.
void quad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
    auto i = vertex(m, a, n), j = vertex(m, b, n), k = vertex(m, c, n), l = vertex(m, d, n);
    tri(m, i, j, k);
    tri(m, i, k, l);
}

}  // namespace

MeshData makeSphere(int segments, int rings) {
    MeshData m;
    for (int r = 0; r <= rings; ++r) {
        float v = float(r) / float(rings), phi = v * kPi;  // 0 at the top
        for (int s = 0; s <= segments; ++s) {
            float u = float(s) / float(segments), theta = u * 2 * kPi;
            Vec3 n(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
            vertex(m, n * 0.5f, n);
        }
    }
    auto at = [&](int r, int s) { return std::uint32_t(r * (segments + 1) + s); };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // Going round with theta turns from +x towards +z, which seen from outside (above) is
            // clockwise; so the lower ring comes first to wind counter-clockwise.
            if (r != 0) tri(m, at(r, s), at(r, s + 1), at(r + 1, s));
            if (r != rings - 1) tri(m, at(r, s + 1), at(r + 1, s + 1), at(r + 1, s));
        }
    return m;
}

MeshData makeCube() {
    MeshData m;
    const float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {1.0f, -1.0f}) {
            Vec3 n(0), u(0), w(0);
            n[axis] = sign;
            u[(axis + 1) % 3] = 1;
            w[(axis + 2) % 3] = 1;
            // u x w = n for sign +1; swap for the opposite face.
            if (sign < 0) std::swap(u, w);
            Vec3 c = n * h;
            quad(m, c - u * h - w * h, c + u * h - w * h, c + u * h + w * h, c - u * h + w * h, n);
        }
    return m;
}

MeshData makeCylinder(int segments, bool caps) {
    MeshData m;
    const float h = 0.5f;
    // The side: two rings of shared vertices with smooth normals.
    for (int s = 0; s <= segments; ++s) {
        float a = 2 * kPi * float(s) / float(segments);
        Vec3 d(std::cos(a), 0, std::sin(a));
        vertex(m, d * 0.5f + Vec3(0, -h, 0), d);
        vertex(m, d * 0.5f + Vec3(0, h, 0), d);
    }
    for (int s = 0; s < segments; ++s) {
        // Going round turns x towards z: clockwise seen from outside with y up, so each quad goes up
        // the first edge and down the next.
        auto lo0 = std::uint32_t(2 * s), hi0 = lo0 + 1, lo1 = lo0 + 2, hi1 = lo0 + 3;
        tri(m, lo0, hi0, hi1);
        tri(m, lo0, hi1, lo1);
    }
    if (!caps) return m;
    for (float y : {h, -h}) {
        Vec3 n(0, y > 0 ? 1.0f : -1.0f, 0);
        auto centre = vertex(m, {0, y, 0}, n);
        auto first = std::uint32_t(m.positions.size());
        for (int s = 0; s <= segments; ++s) {
            float a = 2 * kPi * float(s) / float(segments);
            vertex(m, Vec3(std::cos(a) * 0.5f, y, std::sin(a) * 0.5f), n);
        }
        for (int s = 0; s < segments; ++s) {
            auto p0 = first + std::uint32_t(s), p1 = p0 + 1;
            if (y > 0)
                tri(m, centre, p1, p0);
            else
                tri(m, centre, p0, p1);
        }
    }
    return m;
}

MeshData makePlane() {
    MeshData m;
    quad(m, {-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {0, 1, 0});
    return m;
}

}  // namespace eng::gl
