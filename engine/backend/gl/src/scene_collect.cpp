/*
 * Turns the engine's active components into plain lists to draw from. collectScene walks the mesh
 * renderers, then the lights, then the cameras, and fills one SceneDraw that is meant to be passed
 * in again each frame so that its storage is reused. Simple meshes become one instance each in
 * their shape's list, while a tube is broken into balls and straight legs. The bounds grow along
 * with the instances, and a renderer's label is gathered beside its mesh.
 */
#include "eng/backend/gl/scene_collect.h"

#include <algorithm>
#include <cmath>
#include <glm/gtx/quaternion.hpp>

#include "eng/game_object.h"

namespace eng::gl {

std::size_t SceneDraw::instanceCount() const {
    std::size_t n = 0;
    for (auto& s : shapes) n += s.size();
    return n;
}

// The vectors keep their capacity, so refilling them costs no allocation. The camera pointer goes
// too, so a frame without an active camera ends with null and not with last frame's.
void SceneDraw::clear() {
    for (auto& s : shapes) s.clear();
    lights.clear();
    labels.clear();
    bounds = {};
    camera = nullptr;
}

MeshInstance makeInstance(const Mat4& model, const Material* m) {
    MeshInstance in;
    in.model = model;
    glm::mat3 basis(model);
    // A scale of zero (a ball shrinking away) has no inverse; it covers no pixel then anyway.
    if (std::fabs(glm::determinant(basis)) > 1e-12f) {
        Mat4 inv = glm::inverse(model);
        // glm stores columns, so these are the inverse's first three rows, and a dot with (p, 1)
        // gives one object space coordinate. Scale 2 at x = 3 gives inverse0 = (0.5, 0, 0, -1.5).
        // The fourth row of an affine matrix is (0, 0, 0, 1) and is left out.
        in.inverse0 = {inv[0][0], inv[1][0], inv[2][0], inv[3][0]};
        in.inverse1 = {inv[0][1], inv[1][1], inv[2][1], inv[3][1]};
        in.inverse2 = {inv[0][2], inv[1][2], inv[2][2], inv[3][2]};
    }
    if (m) {
        in.color = {m->color.r, m->color.g, m->color.b, m->color.a};
        // The fourth component carries smoothness, not an alpha.
        in.emission = {m->emission.r, m->emission.g, m->emission.b, std::clamp(m->smoothness, 0.0f, 1.0f)};
        in.metallic = std::clamp(m->metallic, 0.0f, 1.0f);
    } else {
        in.color = {0.6f, 0.6f, 0.62f, 1};
    }
    return in;
}

namespace {

// Count stands for no shape: collectScene handles Tube and Label before it asks.
Shape shapeOf(Mesh m) {
    switch (m) {
        case Mesh::Sphere:
            return Shape::Sphere;
        case Mesh::Cube:
            return Shape::Cube;
        case Mesh::Cylinder:
            return Shape::Cylinder;
        case Mesh::Plane:
            return Shape::Plane;
        case Mesh::Disc:
            return Shape::Disc;
        default:
            return Shape::Count;
    }
}

// Adds all eight corners of the unit cube, since a rotation can make any of them the outermost.
// The bits of i pick the signs: 5 is (+, -, +).
void addBox(Bounds& b, const Mat4& model) {
    for (int i = 0; i < 8; ++i) {
        Vec3 c((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
        b.add(Vec3(model * Vec4(c, 1)));
    }
}

void addTube(SceneDraw& out, const MeshRenderer& r, const Mat4& world) {
    const Material* mat = r.material.get();
    Vec3 s = r.transform().lossyScale();
    // A tube stays round, so an uneven scale is averaged: scale (1, 2, 3) turns radius 0.1 into
    // 0.2.
    float radius = std::max(0.001f, r.radius * (std::fabs(s.x) + std::fabs(s.y) + std::fabs(s.z)) / 3);
    static thread_local std::vector<Vec3> pts;  // kept: gathering an unchanged frame allocates nothing
    pts.clear();
    for (const Vec3& p : r.points) pts.push_back(Vec3(world * Vec4(p, 1)));
    for (std::size_t i = 0; i < pts.size(); ++i) {
        out.bounds.add(pts[i] - Vec3(radius));
        out.bounds.add(pts[i] + Vec3(radius));
        // A joint where the tube ends or turns; where it runs straight on, the legs meet flush.
        bool end = i == 0 || i + 1 == pts.size();
        // The tiny offset keeps normalize from dividing by zero when two points coincide. The
        // limit is a cosine, so bends under about 1.8 degrees get no joint.
        bool turn = !end && glm::dot(glm::normalize(pts[i] - pts[i - 1] + Vec3(1e-9f)),
                                     glm::normalize(pts[i + 1] - pts[i] + Vec3(1e-9f))) < 0.9995f;
        if (end || turn) {
            Mat4 ball = glm::translate(Mat4(1), pts[i]) * glm::scale(Mat4(1), Vec3(2 * radius));
            out.of(Shape::Joint).push_back(makeInstance(ball, mat));
        }
        if (i + 1 == pts.size()) break;
        Vec3 d = pts[i + 1] - pts[i];
        float len = glm::length(d);
        // Too short to have a direction, and d / len would blow up.
        if (len < 1e-5f) continue;
        Quat q = glm::rotation(Vec3(0, 1, 0), d / len);
        // Scaled along y first, then turned, then moved to the middle. With radius 0.1, a leg from
        // the origin to (0, 0, 4) is scaled by (0.2, 4, 0.2) and centred at (0, 0, 2).
        Mat4 leg = glm::translate(Mat4(1), (pts[i] + pts[i + 1]) * 0.5f) * glm::mat4_cast(q) *
                   glm::scale(Mat4(1), Vec3(2 * radius, len, 2 * radius));
        out.of(Shape::Leg).push_back(makeInstance(leg, mat));
    }
}

}  // namespace

void collectScene(Engine& engine, SceneDraw& out) {
    // The labels' texts are assigned into last frame's, whose room they reuse: an unchanged frame
    // allocates nothing.
    std::vector<LabelItem> labels = std::move(out.labels);
    // Only after the labels are moved out, or clear() would destroy the strings whose room is to
    // be reused.
    out.clear();
    std::size_t nLabels = 0;
    // Each kind from the engine's own list: a frame pays for what it draws, not for every component.
    for (Component* c : engine.allOfType<MeshRenderer>()) {
        auto* r = static_cast<MeshRenderer*>(c);
        if (!r->enabled() || !r->gameObject().activeInHierarchy()) continue;
        const Mat4& world = r->transform().worldMatrix();
        if (r->mesh == Mesh::Tube) {
            addTube(out, *r, world);
        } else if (r->mesh != Mesh::Label) {
            Mat4 model = world;
            // The disc is a flattened cylinder.
            if (r->mesh == Mesh::Disc) model = model * glm::scale(Mat4(1), Vec3(1, 0.1f, 1));
            out.of(shapeOf(r->mesh)).push_back(makeInstance(model, r->material.get()));
            addBox(out.bounds, model);
        }
        if (!r->label.empty()) {
            if (nLabels == labels.size()) labels.emplace_back();
            LabelItem& l = labels[nLabels++];
            Vec3 s = glm::abs(r->transform().lossyScale());
            l.text = r->label;
            l.center = r->transform().position();
            if (r->mesh == Mesh::Label) {
                l.radius = 0;
                l.height = std::max(0.05f, s.y);
            } else {
                l.radius = 0.5f * std::max({s.x, s.y, s.z});
                // Scale (2, 1, 4) gives radius 2 and height 0.45; the clamp keeps text on tiny or
                // huge objects between 0.25 and 2.
                l.height = std::clamp(0.45f * std::min(s.x, s.y), 0.25f, 2.0f);
            }
        }
    }
    // Drops last frame's surplus labels.
    labels.resize(nLabels);
    out.labels = std::move(labels);
    for (Component* c : engine.allOfType<PointLight>()) {
        auto* p = static_cast<PointLight*>(c);
        if (!p->enabled() || !p->gameObject().activeInHierarchy()) continue;
        LightItem l;
        l.position = p->transform().position();
        l.color = Vec3(p->color.r, p->color.g, p->color.b) * std::max(0.0f, p->intensity);
        l.range = std::max(0.01f, p->range);
        out.lights.push_back(l);
    }
    for (Component* c : engine.allOfType<Camera>()) {
        if (!c->enabled() || !c->gameObject().activeInHierarchy()) continue;
        out.camera = static_cast<Camera*>(c);
        // The first active camera in the engine's list wins.
        break;
    }
}

}  // namespace eng::gl
