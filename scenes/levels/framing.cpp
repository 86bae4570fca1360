/*
 * Sets a level camera's pose and backdrop from the planned machine's bounds.
 */
#include "levels/framing.h"

#include "eng/render.h"
#include "layout/layout.h"
#include "ui_kit.h"

namespace rb::scenes {

void frameMachine(eng::Camera& cam, const layout::Plan& plan, const MachineView& view) {
    // buildGateLevel hands MachineFraming these same bounds and view, so change both together.
    framePose(plan.min, plan.max, view).applyTo(cam);
    cam.background = palette::kBackdrop;
}

}  // namespace rb::scenes
