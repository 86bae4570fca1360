// The GL renderer's scene: the shapes instanced, ray-cast spheres and ribbons, lamp glows and the
// machine's captions.
#include <algorithm>
#include <cmath>

#include "gl_renderer.h"

namespace eng::gl {
namespace {

// The six planes of the view (inward normals), to leave out what lies wholly outside it.
struct Frustum {
    Vec4 planes[6];
    explicit Frustum(const Mat4& m) {
        Mat4 t = glm::transpose(m);
        planes[0] = t[3] + t[0];
        planes[1] = t[3] - t[0];
        planes[2] = t[3] + t[1];
        planes[3] = t[3] - t[1];
        planes[4] = t[3] + t[2];
        planes[5] = t[3] - t[2];
        for (Vec4& p : planes) p /= glm::length(Vec3(p));
    }
    bool outside(const Vec3& c, float r) const {
        for (const Vec4& p : planes)
            if (glm::dot(Vec3(p), c) + p.w < -r) return true;
        return false;
    }
};

// The centre and a radius holding the unit shape under this instance's model.
float boundingRadius(const MeshInstance& in) {
    return 0.5f *
           (glm::length(Vec3(in.model[0])) + glm::length(Vec3(in.model[1])) + glm::length(Vec3(in.model[2])));
}

}  // namespace

GLuint GlRenderer::setLighting(Lit kind, const SceneDraw& scene, const CameraView& camera) {
    // The program with the fewest lights that holds them all; the lights it has beyond those are black.
    int n = std::min<int>(kMaxLights, int(scene.lights.size()));
    std::size_t v = 0;
    while (kLightVariants[v] < n) ++v;
    GLuint prog = litProgram(kind, v);
    if (!prog) return 0;
    glUseProgram(prog);
    glUniformMatrix4fv(uniform(prog, "uViewProj"), 1, GL_FALSE, &camera.viewProj[0][0]);
    glUniform3fv(uniform(prog, "uEye"), 1, &camera.eye[0]);
    glUniform3fv(uniform(prog, "uCamUp"), 1, &camera.up[0]);
    glUniform3fv(uniform(prog, "uCamRight"), 1, &camera.right[0]);
    Vec3 sun = glm::normalize(Vec3(-0.35f, 1.0f, -0.55f));
    glUniform3fv(uniform(prog, "uSunDir"), 1, &sun[0]);
    glUniform3f(uniform(prog, "uSun"), 0.72f, 0.70f, 0.66f);
    glUniform3f(uniform(prog, "uSky"), 0.42f, 0.45f, 0.52f);
    glUniform3f(uniform(prog, "uGround"), 0.20f, 0.19f, 0.19f);

    // The brightest lights near the view light the machine; every light still glows.
    std::vector<const LightItem*> lights;
    for (auto& l : scene.lights) lights.push_back(&l);
    auto weight = [&](const LightItem* l) {
        float d = glm::length(l->position - camera.target);
        return (l->color.r + l->color.g + l->color.b) / (1 + d * d * 0.01f);
    };
    std::stable_sort(lights.begin(), lights.end(), [&](auto* x, auto* y) { return weight(x) > weight(y); });
    Vec4 pos[kMaxLights];
    Vec3 col[kMaxLights];
    for (int i = 0; i < kMaxLights; ++i) {
        pos[i] =
            i < n ? Vec4(lights[std::size_t(i)]->position, lights[std::size_t(i)]->range) : Vec4(0, 0, 0, 1);
        col[i] = i < n ? lights[std::size_t(i)]->color : Vec3(0);
    }
    if (int slots = kLightVariants[v]; slots > 0) {
        glUniform4fv(uniform(prog, "uLightPos"), slots, &pos[0][0]);
        glUniform3fv(uniform(prog, "uLightColor"), slots, &col[0][0]);
    }
    return prog;
}

void GlRenderer::drawScene(const SceneDraw& scene, const CameraView& camera) {
    if (!ready_) return;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    // Our shapes wind counter-clockwise about their outward normals; seen through the left-handed
    // camera that is clockwise on screen.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    // A scene of nothing but captions (or none at all) needs none of the lit programs.
    bool shapes = !scene.lights.empty();
    for (const auto& list : scene.shapes) shapes = shapes || !list.empty();
    if (sceneFailed_) shapes = false;
    if (!shapes) {
        glDisable(GL_CULL_FACE);
        drawLabels(scene.labels, camera);
        return;
    }

    Frustum view(camera.viewProj);
    // Vertices and long thin triangles are what a software renderer pays for most.
    float pixelsPerUnit = float(height_) / (2 * std::tan(glm::radians(camera.fovY) * 0.5f));
    auto pixels = [&](const MeshInstance& in, float radius) {
        float depth = glm::dot(Vec3(in.model[3]) - camera.eye, camera.forward);
        return depth > 1e-3f ? radius * pixelsPerUnit / depth : 1e9f;
    };
    using S = eng::gl::Shape;

    GLuint meshes = 0;  // set up for the first shape with something to draw
    thin_.clear();
    for (std::size_t i = 0; i < shapes_.size(); ++i) {
        if (i == std::size_t(S::Sphere) || i == std::size_t(S::Joint)) continue;
        // Planes are seen from both sides (the NOT box's turning plane).
        if (i == std::size_t(S::Plane))
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        visible_.clear();
        small_.clear();
        for (const MeshInstance& in : scene.shapes[i]) {
            if (view.outside(Vec3(in.model[3]), boundingRadius(in))) continue;
            if (i == std::size_t(S::Leg) && pixels(in, 0.5f * glm::length(Vec3(in.model[0]))) < 6) {
                thin_.push_back(in);
                continue;
            }
            // Round shapes small on screen take the ring of fewer sides: every triangle costs, and
            // under the coarse ring's limit its outline is within half a pixel of the circle.
            float round = 0.5f * std::max(glm::length(Vec3(in.model[0])), glm::length(Vec3(in.model[2])));
            bool small = coarse_[i].indexCount > 0 && pixels(in, round) < kCoarseBelowPixels[i];
            (small ? small_ : visible_).push_back(in);
        }
        if (visible_.empty() && small_.empty()) continue;
        if (!meshes && !(meshes = setLighting(Lit::Mesh, scene, camera))) continue;
        drawInstances(shapes_[i], visible_.data(), visible_.size());
        drawInstances(coarse_[i], small_.data(), small_.size());
    }
    glDisable(GL_CULL_FACE);
    drawQuads(Lit::Ribbon, ribbonVao_, ribbonInstances_, thin_, scene, camera);

    // Spheres, ray cast; rail joints too small to see are left out.
    visible_.clear();
    for (S kind : {S::Sphere, S::Joint})
        for (const MeshInstance& in : scene.of(kind)) {
            float r = boundingRadius(in);
            if (view.outside(Vec3(in.model[3]), r)) continue;
            if (kind == S::Joint && pixels(in, r / 3) < 1.5f) continue;
            visible_.push_back(in);
        }
    drawQuads(Lit::Sphere, sphereVao_, sphereInstances_, visible_, scene, camera);
    glDisable(GL_CULL_FACE);
    drawGlows(scene.lights, camera);
    drawLabels(scene.labels, camera);
}

void GlRenderer::drawQuads(Lit kind, GLuint vao, GLuint buffer, const std::vector<MeshInstance>& instances,
                           const SceneDraw& scene, const CameraView& camera) {
    if (instances.empty() || !setLighting(kind, scene, camera)) return;
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances.size() * sizeof(MeshInstance)), instances.data(),
                 GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(instances.size()));
    ++drawCalls_;
}

void GlRenderer::drawInstances(Shape& s, const MeshInstance* instances, std::size_t count) {
    if (count == 0) return;
    glBindVertexArray(s.vao);
    glBindBuffer(GL_ARRAY_BUFFER, s.instances);
    // Fresh storage each draw: a buffer the previous draw still reads is never waited for.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(count * sizeof(MeshInstance)), instances, GL_STREAM_DRAW);
    glDrawElementsInstanced(GL_TRIANGLES, s.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(count));
    ++drawCalls_;
}

void GlRenderer::drawGlows(const std::vector<LightItem>& lights, const CameraView& camera) {
    if (lights.empty()) return;
    std::vector<float> data;
    data.reserve(lights.size() * 8);
    for (const LightItem& l : lights) {
        float strength = std::clamp((l.color.r + l.color.g + l.color.b) / 3, 0.0f, 2.0f);
        if (strength <= 0.01f) continue;
        float size = std::clamp(l.range * 0.35f, 0.3f, 4.0f);
        data.insert(data.end(), {l.position.x, l.position.y, l.position.z, size});
        Vec3 c = l.color / std::max({l.color.r, l.color.g, l.color.b, 1e-4f});
        data.insert(data.end(), {c.r, c.g, c.b, std::min(1.0f, 0.8f * strength)});
    }
    if (data.empty()) return;
    GLuint glow = glowProgram();
    if (!glow) return;
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glUseProgram(glow);
    glUniformMatrix4fv(uniform(glow, "uViewProj"), 1, GL_FALSE, &camera.viewProj[0][0]);
    glUniform3fv(uniform(glow, "uRight"), 1, &camera.right[0]);
    glUniform3fv(uniform(glow, "uUp"), 1, &camera.up[0]);
    glBindVertexArray(glowVao_);
    glBindBuffer(GL_ARRAY_BUFFER, glowInstances_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, GLsizei(data.size() / 8));
    ++drawCalls_;
    glDepthMask(GL_TRUE);
}

void GlRenderer::drawLabels(const std::vector<LabelItem>& labels, const CameraView& camera) {
    smallestCaption_ = 0;
    if (labels.empty()) return;
    constexpr int kPixels = 48, kOutline = 3;
    // A dark plate behind each caption keeps it readable over a light board as over the backdrop.
    constexpr Vec4 kPlate{0.08f, 0.10f, 0.13f, 0.8f};
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    int skip = fonts_.lineSkip(kPixels);
    float pixelsPerUnit = float(height_) / (2 * std::tan(glm::radians(camera.fovY) * 0.5f));
    struct Placed {
        const Texture* t;
        Vec3 c, r, u;
    };
    std::vector<Placed> placed;
    placed.reserve(labels.size());
    for (const LabelItem& l : labels) {
        const Texture* t = text(l.text, kPixels, 0, TextAlign::MiddleCenter, {1, 1, 1, 1}, kOutline);
        if (!t) continue;
        Vec3 towardEye = glm::normalize(camera.eye - l.center);
        Vec3 c = l.center + towardEye * (l.radius * 1.05f);
        float depth = std::max(1e-3f, glm::dot(c - camera.eye, camera.forward));
        float px = pixelsPerUnit / depth;
        // A line of kPixels text is `skip` pixels high: a caption too far away to read grows to the least
        // size, plate and all.
        float line = std::max(l.height, minCaptionPixels_ * float(skip) / float(kPixels) / px);
        const float fontPixels = line * px * float(kPixels) / float(std::max(skip, 1));
        if (smallestCaption_ == 0 || fontPixels < smallestCaption_) smallestCaption_ = fontPixels;
        float h = line * float(t->height) / float(std::max(skip, 1));
        float w = h * float(t->width) / float(t->height);
        placed.push_back({t, c, camera.right * (w * 0.5f), camera.up * (h * 0.5f)});
        // The plate, a little wider than the text, in pixels for its rounded corners.
        Vec3 pr = camera.right * (w * 0.5f + h * 0.2f), pu = camera.up * (h * 0.5f);
        const Vec3 plate[4] = {c - pr + pu, c + pr + pu, c + pr - pu, c - pr - pu};
        Vec2 half((w * 0.5f + h * 0.2f) * px, h * 0.5f * px);
        const Vec2 uv[4] = {-half, {half.x, -half.y}, half, {-half.x, half.y}};
        addQuad(plate, uv, kPlate, QuadKind::Rounded, 0, half, h * 0.3f * px);
    }
    // Every plate, then every caption: in depth, not screen order, so nothing is reordered.
    for (const Placed& p : placed) {
        const Vec3 corners[4] = {p.c - p.r + p.u, p.c + p.r + p.u, p.c + p.r - p.u, p.c - p.r - p.u};
        addQuad(corners, p.t->uv0, p.t->uv1, {1, 1, 1, 1}, QuadKind::Picture, p.t->id);
    }
    flushQuads(camera.viewProj, false);
    glDepthMask(GL_TRUE);
}

}  // namespace eng::gl
