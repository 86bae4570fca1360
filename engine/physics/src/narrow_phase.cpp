#include "narrow_phase.h"

#include <algorithm>
#include <cmath>

namespace eng::phys {

Shape Shape::sphere(const D3& c, double r) {
    Shape s;
    s.kind = ShapeKind::Sphere;
    s.center = c;
    s.radius = r;
    s.extent = D3(r);
    return s;
}

Shape Shape::box(const D3& c, const DM3& axes, const D3& half) {
    Shape s;
    s.kind = ShapeKind::Box;
    s.center = c;
    s.axes = axes;
    s.half = half;
    for (int i = 0; i < 3; ++i)
        s.extent[i] =
            std::abs(axes[0][i]) * half.x + std::abs(axes[1][i]) * half.y + std::abs(axes[2][i]) * half.z;
    return s;
}

namespace {

// Part of [a, b] where the convex quadratic f(t) = A t^2 + B t + C is <= 0. fa and fb are f at the
// ends, evaluated directly so that an end inside the shape is kept exactly.
bool convexBelowZero(double A, double B, double C, double a, double b, double fa, double fb, double& lo,
                     double& hi) {
    bool inA = fa <= 0, inB = fb <= 0;
    if (inA && inB) {
        lo = a;
        hi = b;
        return true;
    }
    double r1, r2;
    if (A <= 0) {
        if (B == 0) return false;  // constant and positive
        r1 = r2 = -C / B;
    } else {
        double disc = B * B - 4 * A * C;
        if (disc < 0) {
            if (!inA && !inB) return false;
            disc = 0;  // a sign change with a rounding-negative discriminant: a double root
        }
        double q = -0.5 * (B + std::copysign(std::sqrt(disc), B));
        if (q == 0) {
            r1 = r2 = 0;
        } else {
            r1 = q / A;
            r2 = C / q;
            if (r1 > r2) std::swap(r1, r2);
        }
    }
    if (inA) {
        lo = a;
        hi = std::clamp(r2, a, b);
        return true;
    }
    if (inB) {
        lo = std::clamp(r1, a, b);
        hi = b;
        return true;
    }
    if (!(r1 >= a && r2 <= b)) return false;
    lo = r1;
    hi = r2;
    return true;
}

bool sphereSphere(const D3& p0, const D3& d, double r, double& t0, double& t1) {
    auto f = [&](double t) {
        D3 p = p0 + t * d;
        return glm::dot(p, p) - r * r;
    };
    double A = glm::dot(d, d), B = 2 * glm::dot(p0, d), C = glm::dot(p0, p0) - r * r;
    return convexBelowZero(A, B, C, 0, 1, f(0), f(1), t0, t1);
}

// A sphere of radius r whose centre moves from q0 by t * qd, against a box of half extents h centred
// at the origin, all in the box's frame. The squared distance to the box is a piecewise quadratic
// in t, with pieces ending where the centre crosses a face plane.
bool sphereBox(const D3& q0, const D3& qd, const D3& h, double r, double& t0, double& t1) {
    // Most candidates miss by a whole axis: the bounds of the swept sphere in the box's frame tell.
    for (int i = 0; i < 3; ++i) {
        double lo = std::min(q0[i], q0[i] + qd[i]) - r, hi = std::max(q0[i], q0[i] + qd[i]) + r;
        if (lo > h[i] || hi < -h[i]) return false;
    }
    auto f = [&](double t) {
        double s = 0;
        for (int i = 0; i < 3; ++i) {
            double out = std::abs(q0[i] + t * qd[i]) - h[i];
            if (out > 0) s += out * out;
        }
        return s - r * r;
    };
    double breaks[8];
    int n = 0;
    breaks[n++] = 0;
    for (int i = 0; i < 3; ++i) {
        if (qd[i] == 0) continue;
        for (double side : {-h[i], h[i]}) {
            double t = (side - q0[i]) / qd[i];
            if (t > 0 && t < 1) breaks[n++] = t;
        }
    }
    breaks[n++] = 1;
    for (int i = 2; i < n - 1; ++i)  // at most six, between the fixed ends 0 and 1
        for (int j = i; j > 1 && breaks[j] < breaks[j - 1]; --j) std::swap(breaks[j], breaks[j - 1]);

    bool found = false;
    double fa = f(0);
    for (int k = 0; k + 1 < n; ++k) {
        double a = breaks[k], b = breaks[k + 1];
        if (b <= a) continue;
        double fb = f(b);
        double m = 0.5 * (a + b);
        double A = 0, B = 0, C = -r * r;
        for (int i = 0; i < 3; ++i) {
            double x = q0[i] + m * qd[i];
            double u0;
            if (x > h[i]) {
                u0 = q0[i] - h[i];
            } else if (x < -h[i]) {
                u0 = q0[i] + h[i];
            } else {
                continue;
            }
            A += qd[i] * qd[i];
            B += 2 * u0 * qd[i];
            C += u0 * u0;
        }
        double lo, hi;
        if (convexBelowZero(A, B, C, a, b, fa, fb, lo, hi)) {
            if (!found) t0 = lo;
            t1 = hi;
            found = true;
        } else if (found) {
            break;  // past the one interval
        }
        fa = fb;
    }
    return found;
}

// Two boxes, the first moving by t * d: separating axes with the times each one separates.
bool boxBox(const Shape& a, const D3& d, const Shape& b, double& t0, double& t1) {
    D3 p0 = a.center - b.center;
    double lo = 0, hi = 1;
    auto axis = [&](const D3& L) {
        double ra = 0, rb = 0;
        for (int i = 0; i < 3; ++i) {
            ra += a.half[i] * std::abs(glm::dot(a.axes[i], L));
            rb += b.half[i] * std::abs(glm::dot(b.axes[i], L));
        }
        double R = ra + rb, p = glm::dot(p0, L), v = glm::dot(d, L);
        if (v == 0) {
            if (std::abs(p) > R) hi = -1;
            return;
        }
        double e = (-R - p) / v, x = (R - p) / v;
        if (e > x) std::swap(e, x);
        lo = std::max(lo, e);
        hi = std::min(hi, x);
    };
    for (int i = 0; i < 3 && lo <= hi; ++i) axis(a.axes[i]);
    for (int i = 0; i < 3 && lo <= hi; ++i) axis(b.axes[i]);
    for (int i = 0; i < 3 && lo <= hi; ++i) {
        for (int j = 0; j < 3 && lo <= hi; ++j) {
            D3 L = glm::cross(a.axes[i], b.axes[j]);
            if (glm::dot(L, L) > 1e-12) axis(L);  // parallel edges: the face axes already decide
        }
    }
    if (!(lo <= hi)) return false;
    t0 = lo;
    t1 = hi;
    return true;
}

// v in the frame of a box whose unit axes are the columns of `axes`.
D3 toLocal(const DM3& axes, const D3& v) {
    return D3(glm::dot(axes[0], v), glm::dot(axes[1], v), glm::dot(axes[2], v));
}

}  // namespace

// A sum of finite numbers is finite unless it overflows, and numbers near the double range are damage
// too; one check then covers them all.
bool finite(const D3& v) {
    return std::isfinite(v.x + v.y + v.z);
}

bool finite(const Shape& s) {
    D3 sum = s.center + s.extent + s.half;
    return std::isfinite(sum.x + sum.y + sum.z + s.radius);
}

bool sweepInterval(const Shape& body, const D3& delta, const Shape& volume, double& t0, double& t1) {
    if (body.kind == ShapeKind::Sphere && volume.kind == ShapeKind::Sphere)
        return sphereSphere(body.center - volume.center, delta, body.radius + volume.radius, t0, t1);
    if (body.kind == ShapeKind::Sphere) {
        return sphereBox(toLocal(volume.axes, body.center - volume.center), toLocal(volume.axes, delta),
                         volume.half, body.radius, t0, t1);
    }
    if (volume.kind == ShapeKind::Sphere) {
        // The same test seen from the body: the volume's centre moves the other way.
        return sphereBox(toLocal(body.axes, volume.center - body.center), toLocal(body.axes, -delta),
                         body.half, volume.radius, t0, t1);
    }
    return boxBox(body, delta, volume, t0, t1);
}

}  // namespace eng::phys
