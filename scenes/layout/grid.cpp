/*
 * Measures distances between points, segments and paths, cleans up point lists and formats points
 * for messages. The functions keep no state and depend only on their arguments. Paths are treated
 * as chains of straight segments: the point queries rest on closestOnSegment, the path-to-segment
 * query on segmentToSegment. A path of one point counts as that point, while an empty one is at
 * the largest float distance, so it never seems close to anything.
 */
#include "layout/grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rb::layout::grid {
float pathLength(const std::vector<Vec3>& p) {
    float len = 0;
    for (std::size_t i = 1; i < p.size(); ++i) len += glm::length(p[i] - p[i - 1]);
    return len;
}

Vec3 closestOnSegment(Vec3 p, Vec3 a, Vec3 b) {
    Vec3 ab = b - a;
    float l2 = glm::dot(ab, ab);
    // A segment of zero length has no direction; t = 0 then gives its start and avoids dividing by
    // zero.
    float t = l2 > 0 ? std::clamp(glm::dot(p - a, ab) / l2, 0.0f, 1.0f) : 0.0f;
    return a + ab * t;
}

float pointToPath(Vec3 p, const std::vector<Vec3>& path) {
    if (path.size() == 1) return glm::length(p - path[0]);
    float best = std::numeric_limits<float>::max();
    for (std::size_t i = 1; i < path.size(); ++i)
        best = std::min(best, glm::length(p - closestOnSegment(p, path[i - 1], path[i])));
    return best;
}

float arcTo(const std::vector<Vec3>& path, Vec3 p) {
    float best = std::numeric_limits<float>::max(), at = 0, walked = 0;
    for (std::size_t i = 1; i < path.size(); ++i) {
        Vec3 q = closestOnSegment(p, path[i - 1], path[i]);
        float d = glm::length(p - q);
        // A later segment must be nearer by more than the tolerance, so at a shared corner the
        // earlier position stands. On (0, 0), (0, 10), (5, 10) the point (2, 10) is 2 from the
        // first leg and 0 from the second, giving 10 + 2 = 12.
        if (d < best - 1e-4f) {
            best = d;
            at = walked + glm::length(q - path[i - 1]);
        }
        walked += glm::length(path[i] - path[i - 1]);
    }
    return at;
}

float segmentToSegment(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2) {
    Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s = 0, t = 0;
    if (a <= 1e-8f && e <= 1e-8f) return glm::length(r);
    if (a <= 1e-8f) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        float c = glm::dot(d1, r);
        if (e <= 1e-8f) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            float b = glm::dot(d1, d2), denom = a * e - b * b;
            // Parallel segments have no single nearest pair, so s starts at 0 and the clamping of
            // t below corrects it.
            s = denom > 1e-8f ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            // When t leaves its segment it is clamped and s is worked out again for that end
            // point. For (0, 0)-(0, 4) and (3, 6)-(3, 10), t comes out as -1.5, becomes 0, and s
            // becomes 1: the distance is that of (0, 4) and (3, 6), about 3.61.
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    return glm::length((p1 + d1 * s) - (p2 + d2 * t));
}

float pathToSegment(const std::vector<Vec3>& path, Vec3 a, Vec3 b) {
    if (path.size() == 1) return glm::length(path[0] - closestOnSegment(path[0], a, b));
    float best = std::numeric_limits<float>::max();
    for (std::size_t i = 1; i < path.size(); ++i)
        best = std::min(best, segmentToSegment(path[i - 1], path[i], a, b));
    return best;
}

std::vector<Vec3> tidy(std::vector<Vec3> p) {
    std::vector<Vec3> out;
    for (const Vec3& v : p)
        if (out.empty() || glm::length(v - out.back()) > 1e-4f) out.push_back(v);
    // After an erase, i stays put so that the next point is tested against the same predecessor. A
    // point where the path turns straight back is kept, because the dot product is negative there.
    for (std::size_t i = 1; i + 1 < out.size();) {
        Vec3 a = out[i] - out[i - 1], b = out[i + 1] - out[i];
        if (glm::length(glm::cross(a, b)) < 1e-5f && glm::dot(a, b) > 0)
            out.erase(out.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }
    return out;
}

std::string fmt(Vec3 v) {
    auto n = [](float f) {
        std::string s = std::to_string(std::round(f * 100) / 100);
        // Stops at the decimal point, so 100.000000 becomes 100. and then 100, with its own zeros
        // intact.
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    };
    return "(" + n(v.x) + ", " + n(v.z) + ")";
}

float targetX(const Node& n, int lane) {
    // A gate in row 10 takes lane 0 at 8.5 and lane 1 at 11.5.
    if (n.kind == NodeKind::Wired) return n.row + (lane == 0 ? -1.5f : 1.5f);
    return n.row;
}

}  // namespace rb::layout::grid
