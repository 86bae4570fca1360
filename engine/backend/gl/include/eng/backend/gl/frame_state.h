#pragma once
// Everything one frame hands to the renderer, gathered with no graphics calls. Two frames whose states
// compare the same draw the same picture, so a frame equal to the last one shown need not be drawn.
#include <cstddef>
#include <vector>

#include "eng/backend/gl/camera_view.h"
#include "eng/backend/gl/scene_collect.h"
#include "eng/backend/gl/ui_collect.h"
#include "eng/backend/gl/view_control.h"
#include "eng/engine.h"

namespace eng::gl {

struct FrameState {
    Vec2 size{1, 1};  // drawable pixels
    std::vector<UiItem> ui;
    // The interface is drawn from item `first` on; below a screen-filling backdrop (first > 0) the
    // scene is hidden and left ungathered (`scene` empty, `camera` unset).
    std::size_t first = 0;
    Vec4 clear{0, 0, 0, 1};
    SceneDraw scene;
    CameraView camera;
};

// The frame of the engine's open scenes at `size` pixels, seen through the player's view (whose pan
// limits follow the machine's size).
void gatherFrame(Engine& engine, Vec2 size, ViewControl& view, FrameState& out);

// Tells the view where the machine (`machine`, the bounds of what the scene draws) lies as the
// scene's camera `base` frames it at `size` pixels, so no pan or zoom loses it.
void keepMachineInView(ViewControl& view, const CameraParams& base, const Bounds& machine, Vec2 size,
                       float reservedTop);

// True when a and b draw the same pixels. Only what shows counts: a scene hidden under a backdrop
// may differ.
bool sameImage(const FrameState& a, const FrameState& b);

}  // namespace eng::gl
