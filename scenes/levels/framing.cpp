#include "levels/framing.h"

#include "eng/render.h"
#include "layout/layout.h"
#include "ui_kit.h"

namespace rb::scenes {

void frameMachine(eng::Camera& cam, const layout::Plan& plan, const MachineView& view) {
    const CameraPose p = framePose(plan.min, plan.max, view);
    cam.yaw = p.yaw;
    cam.pitch = p.pitch;
    cam.fovY = p.fovY;
    cam.distance = p.distance;
    cam.target = p.target;
    cam.background = palette::kBackdrop;
}

}  // namespace rb::scenes
