#include "eng/backend/gl/camera_view.h"

#include <algorithm>
#include <cmath>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

namespace eng::gl {

void Bounds::add(const Vec3& p) {
    if (empty) {
        min = max = p;
        empty = false;
        return;
    }
    min = glm::min(min, p);
    max = glm::max(max, p);
}

void Bounds::add(const Bounds& b) {
    if (b.empty) return;
    add(b.min);
    add(b.max);
}

CameraParams cameraFor(const Camera* cam, const Bounds& scene, float aspect) {
    CameraParams p;
    if (cam) {
        p.target = cam->target;
        p.distance = cam->distance;
        p.yaw = cam->yaw;
        p.pitch = cam->pitch;
        p.fovY = cam->fovY;
        p.framedAspect = cam->framedAspect;
        p.background = cam->background;
        return p;
    }
    if (scene.empty) return p;
    // Fit the bounding sphere into the narrower of the two fields of view.
    float half = glm::radians(p.fovY) * 0.5f;
    float halfX = std::atan(std::tan(half) * std::max(aspect, 0.1f));
    float r = std::max(scene.radius(), 0.5f);
    p.target = scene.center();
    p.distance = r / std::sin(std::min(half, halfX)) * 1.05f;
    return p;
}

float CameraView::worldPerPixel(float screenHeight) const {
    return 2 * distance * std::tan(glm::radians(fovY) * 0.5f) / std::max(screenHeight, 1.0f);
}

bool CameraView::toScreen(const Vec3& p, Vec2 screen, Vec2* out) const {
    Vec4 c = viewProj * Vec4(p, 1);
    if (c.w <= 1e-6f) return false;
    Vec3 n = Vec3(c) / c.w;
    *out = Vec2((n.x * 0.5f + 0.5f) * screen.x, (0.5f - n.y * 0.5f) * screen.y);
    return true;
}

CameraView makeCameraView(const CameraParams& base, const ViewState& view, Vec2 screen, float reservedTop) {
    CameraView v;
    const float top = screen.y > 1 ? std::clamp(reservedTop, 0.0f, screen.y - 1) : 0;
    const float room = screen.y - top;
    float aspect = room > 0 ? screen.x / room : 1;
    v.fovY = std::clamp(base.fovY, 5.0f, 120.0f);
    if (base.framedAspect > 0 && aspect > 0 && aspect < base.framedAspect) {
        // Keep the framed width: the vertical field grows by the ratio of the two aspects.
        float half = std::atan(std::tan(glm::radians(v.fovY) * 0.5f) * base.framedAspect / aspect);
        v.fovY = std::min(glm::degrees(half) * 2, 150.0f);
    }
    v.distance = std::max(0.01f, base.distance * view.zoom);
    v.background = base.background;
    Quat q = eulerToQuat({base.pitch, base.yaw, 0});
    v.forward = glm::normalize(q * Vec3(0, 0, 1));
    v.up = glm::normalize(q * Vec3(0, 1, 0));
    // Left-handed: x right, y up, z forward, as the scene's own axes read on screen.
    v.right = glm::normalize(glm::cross(v.up, v.forward));
    v.target = base.target + v.right * view.pan.x + v.up * view.pan.y;
    v.eye = v.target - v.forward * v.distance;
    float nearZ = std::max(0.02f, v.distance * 0.02f), farZ = v.distance * 6 + 50;
    v.view = glm::lookAtLH(v.eye, v.target, v.up);
    v.proj = glm::perspectiveLH_NO(glm::radians(v.fovY), aspect, nearZ, farZ);
    if (top > 0) {
        // Squeeze the picture into the room below the strip: clip y from [-1, 1] to [-1, 1 - 2 top / h].
        Mat4 below(1);
        below[1][1] = room / screen.y;
        below[3][1] = -top / screen.y;
        v.proj = below * v.proj;
    }
    v.viewProj = v.proj * v.view;
    return v;
}

}  // namespace eng::gl
