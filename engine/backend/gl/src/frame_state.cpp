#include "eng/backend/gl/frame_state.h"

#include <algorithm>
#include <cmath>

#include "eng/ui/ui_system.h"

namespace eng::gl {
namespace {

bool same(const Color& a, const Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// The inverse rows follow from the model matrix, so they need no comparing.
bool same(const MeshInstance& a, const MeshInstance& b) {
    return a.model == b.model && a.color == b.color && a.emission == b.emission && a.metallic == b.metallic;
}

bool same(const LightItem& a, const LightItem& b) {
    return a.position == b.position && a.color == b.color && a.range == b.range;
}

bool same(const LabelItem& a, const LabelItem& b) {
    return a.center == b.center && a.radius == b.radius && a.height == b.height && a.text == b.text;
}

bool same(const UiItem& a, const UiItem& b) {
    return a.kind == b.kind && a.rect == b.rect && a.color == b.color && a.shadow == b.shadow &&
           a.corner == b.corner && a.pixelSize == b.pixelSize && a.wrapWidth == b.wrapWidth &&
           a.scale == b.scale && a.align == b.align && a.ink == b.ink && a.text == b.text &&
           a.sprite == b.sprite;
}

template <class T>
bool sameList(const std::vector<T>& a, const std::vector<T>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const T& x, const T& y) { return same(x, y); });
}

bool sameScene(const FrameState& a, const FrameState& b) {
    const CameraView &ca = a.camera, &cb = b.camera;
    if (ca.view != cb.view || ca.proj != cb.proj || ca.eye != cb.eye || !same(ca.background, cb.background))
        return false;
    for (std::size_t s = 0; s < a.scene.shapes.size(); ++s)
        if (!sameList(a.scene.shapes[s], b.scene.shapes[s])) return false;
    return sameList(a.scene.lights, b.scene.lights) && sameList(a.scene.labels, b.scene.labels);
}

}  // namespace

void keepMachineInView(ViewControl& view, const CameraParams& base, const Bounds& machine, Vec2 size,
                       float reservedTop) {
    if (machine.empty) {
        view.forgetMachine();
        return;
    }
    // The view with no pan or zoom; each corner of the machine's box is seen where a point of the
    // target's plane would be (as far from the camera as the target), so that in-view compares in
    // the units the pan moves by.
    const CameraView still = makeCameraView(base, ViewState{}, size, reservedTop);
    Bounds seen;
    for (int i = 0; i < 8; ++i) {
        Vec3 corner((i & 1) ? machine.max.x : machine.min.x, (i & 2) ? machine.max.y : machine.min.y,
                    (i & 4) ? machine.max.z : machine.min.z);
        Vec3 q = corner - still.eye;
        float depth = glm::dot(q, still.forward);
        if (depth < still.distance * 0.05f) continue;  // at or behind the eye: no place on screen
        float s = still.distance / depth;
        seen.add(Vec3(glm::dot(q, still.right) * s, glm::dot(q, still.up) * s, 0));
    }
    if (seen.empty) {
        view.forgetMachine();
        return;
    }
    const float room = std::max(1.0f, size.y - std::clamp(reservedTop, 0.0f, std::max(0.0f, size.y - 1)));
    const float halfY = still.distance * std::tan(glm::radians(still.fovY) * 0.5f);
    view.setMachine(Vec2(seen.center()), Vec2(seen.max - seen.min) * 0.5f, {halfY * size.x / room, halfY});
}

void gatherFrame(Engine& engine, Vec2 size, ViewControl& view, FrameState& f) {
    f.size = size;
    collectUi(f.ui);
    // A screen-filling backdrop (a menu) hides the machine: no need to gather or draw it, nor to fill
    // twice.
    Vec4 backdrop{0, 0, 0, 1};
    f.first = firstVisible(f.ui, size, &backdrop);
    if (f.first > 0) {
        f.scene.clear();
        f.camera = CameraView{};
        f.clear = backdrop;
        return;
    }
    collectScene(engine, f.scene);
    CameraParams base = cameraFor(f.scene.camera, f.scene.bounds, size.x / size.y);
    view.setLimits(std::max(f.scene.bounds.radius(), base.distance * 0.5f), 0.3f, 3.0f);
    const float top = UISystem::reservedTop();
    keepMachineInView(view, base, f.scene.bounds, size, top);
    f.camera = makeCameraView(base, view.state(), size, top);
    f.clear = toVec4(base.background);
}

bool sameImage(const FrameState& a, const FrameState& b) {
    if (a.size != b.size || a.first != b.first || a.clear != b.clear || a.ui.size() != b.ui.size())
        return false;
    for (std::size_t i = a.first; i < a.ui.size(); ++i)
        if (!same(a.ui[i], b.ui[i])) return false;
    return a.first > 0 || sameScene(a, b);
}

}  // namespace eng::gl
