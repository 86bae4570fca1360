/*
 * Works out a camera pose that fits the machine's bounds into a field of the canvas, and applies
 * it again when the column beside it moves that field's edge.
 */
#include "levels/MachineFraming.h"

#include <algorithm>
#include <cmath>

#include "eng/game_object.h"
#include "eng/render.h"
#include "levels/GateColumn.h"

namespace rb {

CameraPose framePose(eng::Vec3 min, eng::Vec3 max, const MachineField& field) {
    CameraPose p;
    const float s = std::sin(glm::radians(p.pitch));
    const eng::Vec3 size = max - min, centre = (min + max) * 0.5f;
    // World units per canvas unit at the target: the machine's length across, its depth (foreshortened) up.
    const float perPixel =
        std::max({size.z / field.size.x, size.x * s / field.size.y, field.minPerPixel}) * field.room;
    // A view of angle fovY shows 2 * distance * tan(fovY / 2) world units of height, here set to
    // 1080 canvas units: perPixel 0.01 and fovY 12 give 10.8 / 0.21, about 51.4.
    p.distance = perPixel * 1080 / (2 * std::tan(glm::radians(p.fovY * 0.5f)));
    // The machine's centre at the centre of its part of the screen.
    p.target = centre + eng::Vec3(field.centre.y * perPixel / s, 0, -field.centre.x * perPixel);
    return p;
}

void CameraPose::applyTo(eng::Camera& camera) const {
    camera.target = target;
    camera.distance = distance;
    camera.yaw = yaw;
    camera.pitch = pitch;
    camera.fovY = fovY;
}

void MachineFraming::start() {
    done_ = false;
    frame();
}

void MachineFraming::lateUpdate() {
    frame();
}

void MachineFraming::frame() {
    MachineField want = field;
    const float left = field.centre.x - field.size.x / 2, right = field.centre.x + field.size.x / 2;
    if (column) {
        const float edge = std::min(right, column->leftEdge() - margin);
        // A field from -960 to 960 with the column's edge at 336 and margin 24 ends at 312: width
        // 1272, centre -324. If no width would be left, the full field stays.
        if (edge > left) {
            want.size.x = edge - left;
            want.centre.x = (left + edge) / 2;
        }
    }
    // Only centre and size are compared, so new bounds or a new room alone do not move the camera.
    if (done_ && want.centre == framed_.centre && want.size == framed_.size) return;
    done_ = true;
    framed_ = want;
    if (auto* cam = gameObject().getComponent<eng::Camera>()) framePose(min, max, want).applyTo(*cam);
}

}  // namespace rb
