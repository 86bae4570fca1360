#pragma once
// MachineFraming: the gate level's camera over its machine, framed into the part of the screen the right
// column leaves. The column grows with the text size; on a screen without side margins (4:3, 16:9) the
// grown table would otherwise lie over the machine's outputs, so the machine's part narrows with it.
#include "eng/component.h"
#include "eng/math.h"
#include "eng/object.h"

namespace eng {
class Camera;
}

namespace rb {

class GateColumn;

// A part of the canvas, in canvas units (centre origin, y up).
struct MachineField {
    eng::Vec2 centre{0, 0};
    eng::Vec2 size{1920, 1080};
    float room = 1.0f;         // the machine's share of the view, as a margin factor around it
    float minPerPixel = 0.0f;  // world units per canvas unit at least, so a small machine is not blown up
};

struct CameraPose {
    eng::Vec3 target{0, 0, 0};
    float distance = 20, yaw = -90, pitch = 60, fovY = 12;
    void applyTo(eng::Camera& camera) const;
};

// Looking down at 60 degrees along -x (+z runs to the right, a smaller x stands higher), with a narrow
// field so that the machine stays square on although it may stand off the screen's centre; the machine
// (its bounds min..max) fills `field`, its centre at the field's centre.
CameraPose framePose(eng::Vec3 min, eng::Vec3 max, const MachineField& field);

class MachineFraming : public eng::Component {
    RB_COMPONENT(MachineFraming)
public:
    eng::Vec3 min{0, 0, 0}, max{0, 0, 0};  // the machine's bounds
    MachineField field;                    // its part of the screen beside a column at the normal size
    eng::Ref<GateColumn> column;
    float margin = 24;  // kept between the machine's part and the column

    void start() override;
    void lateUpdate() override;

private:
    void frame();
    MachineField framed_;  // `field`, its right edge pulled in where the column reaches further left
    bool done_ = false;
};

}  // namespace rb
