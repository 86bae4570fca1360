#pragma once
// The level camera over a machine the layout helper planned: looking down at 60 degrees along -x (+z
// runs to the right, a smaller x stands higher), with a narrow field so that the machine stays square
// on although it may stand off the screen's centre.
#include "eng/math.h"
#include "levels/MachineFraming.h"

namespace eng {
class Camera;
}

namespace rb::layout {
struct Plan;
}

namespace rb::scenes {

// The part of the 1920x1080 canvas the panels leave for the machine, in canvas units (centre origin,
// y up).
using MachineView = MachineField;

// Points the camera so that the whole machine fills `view`, its centre at the view's centre.
void frameMachine(eng::Camera& camera, const layout::Plan& plan, const MachineView& view);

}  // namespace rb::scenes
