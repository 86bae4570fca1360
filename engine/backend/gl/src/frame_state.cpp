#include "eng/backend/gl/frame_state.h"

#include <algorithm>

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
    f.camera = makeCameraView(base, view.state(), size, UISystem::reservedTop());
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
