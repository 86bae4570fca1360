#include "eng/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "eng/engine.h"
#include "eng/ui/ui_system.h"

namespace eng {

namespace {
Vec2 currentScreen() {
    return Engine::exists() ? Engine::current().screenSize() : Vec2{1920, 1080};
}
}  // namespace

Vec2 Canvas::area() const {
    Vec2 screen = currentScreen();
    if (overReservedTop) return screen;
    float top = UISystem::reservedTop();
    // A strip taller than the screen leaves a sliver rather than nothing to lay out in.
    return {screen.x, std::max(screen.y - top, std::min(screen.y, 1.0f))};
}

float Canvas::scaleFactor() const {
    Vec2 screen = area();
    if (screen.x <= 0 || screen.y <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0)
        return 1.0f;
    float lw = std::log2(screen.x / referenceResolution.x);
    float lh = std::log2(screen.y / referenceResolution.y);
    // Never larger than either ratio: the canvas then always holds the whole reference rectangle, so a
    // layout made for it stays on a narrower or a wider screen (4:3, or 16:9 below a banner).
    return std::min({std::exp2(lw + (lh - lw) * matchWidthOrHeight), std::exp2(lw), std::exp2(lh)});
}

Rect Canvas::rect() const {
    return {{0, 0}, area() / scaleFactor()};
}

Vec2 Canvas::canvasToScreen(Vec2 p) const {
    float f = scaleFactor();
    return {p.x * f, currentScreen().y - p.y * f};
}

Vec2 Canvas::screenToCanvas(Vec2 p) const {
    float f = scaleFactor();
    return {p.x / f, (currentScreen().y - p.y) / f};
}

// A canvas is what brings pointer handling into an engine.
void Canvas::awake() {
    Engine::current().subsystem<UISystem>();
}

}  // namespace eng
