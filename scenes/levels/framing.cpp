#include "levels/framing.h"

#include <algorithm>
#include <cmath>

#include "eng/render.h"
#include "layout/layout.h"
#include "ui_kit.h"

namespace rb::scenes {

void frameMachine(eng::Camera& cam, const layout::Plan& plan, const MachineView& view) {
    constexpr float kPitch = 60, kFov = 12;
    const float s = std::sin(glm::radians(kPitch));
    const eng::Vec3 size = plan.max - plan.min, centre = (plan.min + plan.max) * 0.5f;
    // World units per canvas unit at the target: the machine's length across, its depth (foreshortened) up.
    float perPixel = std::max({size.z / view.size.x, size.x * s / view.size.y, view.minPerPixel}) * view.room;
    cam.yaw = -90;
    cam.pitch = kPitch;
    cam.fovY = kFov;
    cam.distance = perPixel * 1080 / (2 * std::tan(glm::radians(kFov * 0.5f)));
    // The machine's centre at the centre of its part of the screen.
    cam.target = centre + eng::Vec3(view.centre.y * perPixel / s, 0, -view.centre.x * perPixel);
    cam.background = palette::kBackdrop;
}

}  // namespace rb::scenes
