#include "meshes.h"

#include <cmath>

namespace eng::sdl {
namespace {

constexpr float kPi = 3.14159265358979f;

std::uint32_t vertex(MeshData& m, Vec3 p, Vec3 n) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    return std::uint32_t(m.positions.size() - 1);
}

void tri(MeshData& m, std::uint32_t a, std::uint32_t b, std::uint32_t c) { m.indices.insert(m.indices.end(), {a, b, c}); }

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

MeshData makeCylinder(int segments, float height) {
    MeshData m;
    float h = height * 0.5f;
    for (int s = 0; s < segments; ++s) {
        float a0 = 2 * kPi * float(s) / float(segments), a1 = 2 * kPi * float(s + 1) / float(segments);
        Vec3 d0(std::cos(a0), 0, std::sin(a0)), d1(std::cos(a1), 0, std::sin(a1));
        Vec3 p0 = d0 * 0.5f, p1 = d1 * 0.5f;
        // Side: from a0 to a1 turns x towards z; with y up that is clockwise seen from outside, so
        // the quad goes down the a1 edge first.
        auto i = vertex(m, p0 + Vec3(0, -h, 0), d0), j = vertex(m, p0 + Vec3(0, h, 0), d0);
        auto k = vertex(m, p1 + Vec3(0, h, 0), d1), l = vertex(m, p1 + Vec3(0, -h, 0), d1);
        tri(m, i, j, k);
        tri(m, i, k, l);
        // Caps.
        auto tc = vertex(m, {0, h, 0}, {0, 1, 0}), t0 = vertex(m, p0 + Vec3(0, h, 0), {0, 1, 0}),
             t1 = vertex(m, p1 + Vec3(0, h, 0), {0, 1, 0});
        tri(m, tc, t1, t0);
        auto bc = vertex(m, {0, -h, 0}, {0, -1, 0}), b0 = vertex(m, p0 + Vec3(0, -h, 0), {0, -1, 0}),
             b1 = vertex(m, p1 + Vec3(0, -h, 0), {0, -1, 0});
        tri(m, bc, b0, b1);
    }
    return m;
}

MeshData makePlane() {
    MeshData m;
    quad(m, {-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {0, 1, 0});
    return m;
}

}  // namespace eng::sdl
