#pragma once
// From a scene's Camera (or, without one, the bounds of what it draws) and the player's view state to
// the matrices the renderer uses.
//
// World axes: x to the right, y up, z away from a camera with yaw 0: the camera looks along
// rotation(pitch, yaw, 0) applied to +z, from `distance` before its target.
#include "eng/backend/gl/view_control.h"
#include "eng/math.h"
#include "eng/render.h"

namespace eng::gl {

struct Bounds {
    Vec3 min{0, 0, 0}, max{0, 0, 0};
    bool empty = true;
    void add(const Vec3& p);
    void add(const Bounds& b);
    Vec3 center() const { return (min + max) * 0.5f; }
    float radius() const { return empty ? 0 : glm::length(max - min) * 0.5f; }
};

struct CameraParams {
    Vec3 target{0, 0, 0};
    float distance = 20, yaw = 0, pitch = 50, fovY = 45;
    float framedAspect = 0;  // see Camera::framedAspect
    Color background{0.12f, 0.14f, 0.18f, 1};
};

// The scene's camera, or one that frames the bounds when the scene has none.
CameraParams cameraFor(const Camera* cam, const Bounds& scene, float aspect);

struct CameraView {
    Mat4 view{1}, proj{1}, viewProj{1};
    Vec3 eye{0, 0, 0}, target{0, 0, 0}, forward{0, 0, 1}, right{1, 0, 0}, up{0, 1, 0};
    float distance = 1, fovY = 45;
    Color background;
    // World units one pixel covers at the target.
    float worldPerPixel(float screenHeight) const;
    // A world point to screen pixels (origin top left); false when behind the camera.
    bool toScreen(const Vec3& p, Vec2 screen, Vec2* out) const;
};

// With a strip reserved at the top of the screen (a banner), the scene is framed in the room below it,
// as the interface is, so the two stay in line.
CameraView makeCameraView(const CameraParams& base, const ViewState& view, Vec2 screen,
                          float reservedTop = 0);

}  // namespace eng::gl
