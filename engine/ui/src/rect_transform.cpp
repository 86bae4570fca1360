#include "eng/ui/rect_transform.h"

#include <algorithm>

#include "eng/engine.h"
#include "eng/game_object.h"
#include "eng/ui/canvas.h"
#include "eng/ui/ui_system.h"
#include "eng/ui/widgets.h"

namespace eng {

Vec2 RectTransform::anchoredPosition() const {
    const Vec3& p = transform().localPosition();
    return {p.x, p.y};
}

// Keeps the local z, which the layout does not use.
void RectTransform::setAnchoredPosition(Vec2 p) {
    Vec3 local = transform().localPosition();
    transform().setLocalPosition({p.x, p.y, local.z});
}

void RectTransform::stretchToParent() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0.5f, 0.5f};
    sizeDelta = {0, 0};
    setAnchoredPosition({0, 0});
}

void RectTransform::dockToParentEdge(RectEdge edge, float inset, float size) {
    const int axis = (edge == RectEdge::Top || edge == RectEdge::Bottom) ? 1 : 0;
    const bool farEdge = edge == RectEdge::Top || edge == RectEdge::Right;
    anchorMin[axis] = anchorMax[axis] = farEdge ? 1.0f : 0.0f;
    sizeDelta[axis] = size;
    // Both axes are read so that the one not docked is written back unchanged. Docking to the top
    // with inset 10, size 50 and pivot 0.5 gives -(10 + 25) = -35, so the widget spans 10 to 60
    // units below the parent's top.
    Vec2 pos = anchoredPosition();
    // The pivot sits pivot * size in from the near edge, (1 - pivot) * size in from the far one.
    pos[axis] = farEdge ? -(inset + size * (1.0f - pivot[axis])) : inset + size * pivot[axis];
    setAnchoredPosition(pos);
}

void RectTransform::dockToTop() {
    dockToParentEdge(RectEdge::Top, 0, size().y);
}

void RectTransform::dockToLeft() {
    dockToParentEdge(RectEdge::Left, 0, size().x);
}

Canvas* RectTransform::canvas() const {
    return gameObject().getComponentInParent<Canvas>();
}

namespace {

Rect mapped(const Rect& layout, Vec2 scale, Vec2 offset) {
    Vec2 a = scale * layout.min + offset, b = scale * layout.max + offset;
    return {glm::min(a, b), glm::max(a, b)};  // a negative scale mirrors the corners
}

}  // namespace

RectTransform::Placement RectTransform::placement() const {
    if (auto* c = gameObject().getComponent<Canvas>()) return {c->rect(), {}};

    Placement parent;
    parent.layout = {{0, 0}, Engine::exists() ? Engine::current().screenSize() : Vec2{1920, 1080}};
    bool parentRect = false;  // laid out in a widget's rectangle, not the canvas's
    for (GameObject* p = gameObject().parent(); p; p = p->parent()) {
        if (auto* c = p->getComponent<Canvas>()) {
            parent = {c->rect(), {}};
            break;
        }
        if (auto* rt = p->getComponent<RectTransform>()) {
            parent = rt->placement();
            parentRect = p == gameObject().parent();
            break;
        }
    }

    const Rect& pr = parent.layout;
    Vec2 boxMin = pr.min + anchorMin * pr.size();
    Vec2 boxMax = pr.min + anchorMax * pr.size();
    const float grow = UISystem::textScale();
    const bool large = grow > 1;
    Vec2 sz = (boxMax - boxMin) + sizeDelta + (large ? largeTextResize : Vec2{0, 0});
    Vec2 pivotPoint =
        boxMin + (boxMax - boxMin) * pivot + anchoredPosition() + (large ? largeTextShift : Vec2{0, 0});

    Placement out;
    out.layout.min = pivotPoint - sz * pivot;
    out.layout.max = out.layout.min + sz;
    // Scale about the pivot, then whatever the parents do: parent map after ours.
    Vec3 s3 = transform().localScale();
    Vec2 s{s3.x, s3.y};
    Canvas* home = grow != 1 && growsWithText() ? canvas() : nullptr;
    auto compose = [&](Vec2 own) {
        Map2 m{own, pivotPoint - own * pivotPoint};
        out.map.scale = parent.map.scale * m.scale;
        out.map.offset = parent.map.scale * m.offset + parent.map.offset;
    };
    if (!home) {
        compose(s);
        return out;
    }
    // Grown by the text size, but never beyond the canvas (a strip across it keeps its size), and moved
    // back inside it where growing pushed it out (a button in a corner). A label on a panel keeps to
    // the panel the same way, so its text never runs off the backdrop it is written on.
    compose(s);
    const Rect before = mapped(out.layout, out.map.scale, out.map.offset);
    Rect canvasArea = home->rect();
    if (!gameObject().getComponent<Button>())
        if (const GameObject* up = gameObject().parent(); up && up->getComponent<Graphic>() && parentRect) {
            // A little of the margin it had on its panel stays, so the text does not touch the edge.
            constexpr float kKeptMargin = 20;
            canvasArea = mapped(parent.layout, parent.map.scale, parent.map.offset);
            for (int i = 0; i < 2; ++i) {
                const float m =
                    std::clamp(std::min(before.min[i] - canvasArea.min[i], canvasArea.max[i] - before.max[i]),
                               0.0f, kKeptMargin);
                canvasArea.min[i] += m;
                canvasArea.max[i] -= m;
            }
        }
    float fit = textGrowLimit > 0 ? std::min(grow, std::max(textGrowLimit, 1.0f)) : grow;
    for (int i = 0; i < 2; ++i)
        if (before.size()[i] > 0)
            fit = std::min(fit, std::max(1.0f, canvasArea.size()[i] / before.size()[i]));
    compose(s * fit);
    const Rect after = mapped(out.layout, out.map.scale, out.map.offset);
    for (int i = 0; i < 2; ++i) {
        const float low = std::min(canvasArea.min[i], before.min[i]);
        const float high = std::max(canvasArea.max[i], before.max[i]);
        if (after.min[i] < low)
            out.map.offset[i] += low - after.min[i];
        else if (after.max[i] > high)
            out.map.offset[i] += high - after.max[i];
    }
    return out;
}

bool RectTransform::growsWithText() const {
    const GameObject& go = gameObject();
    if (go.getComponent<Button>()) return true;
    if (!go.getComponent<Text>()) return false;
    // A button's label grows with its button.
    for (const GameObject* p = go.parent(); p && !p->getComponent<Canvas>(); p = p->parent())
        if (p->getComponent<Button>()) return false;
    return true;
}

Vec2 RectTransform::size() const {
    return layoutRect().size();
}

Rect RectTransform::layoutRect() const {
    return placement().layout;
}

Rect RectTransform::canvasRect() const {
    Placement p = placement();
    return mapped(p.layout, p.map.scale, p.map.offset);
}

RectTransform::Rects RectTransform::rects() const {
    Placement p = placement();
    Rects out;
    out.layout = p.layout;
    out.canvas = mapped(p.layout, p.map.scale, p.map.offset);
    Canvas* c = canvas();
    out.scaleFactor = c ? c->scaleFactor() : 1.0f;
    float f = out.scaleFactor;
    float h = Engine::exists() ? Engine::current().screenSize().y : 1080.0f;
    const Rect& r = out.canvas;
    // Flipping y swaps the edges: the canvas maximum becomes the screen minimum. The full screen
    // height is used even with a reserved strip, since the canvas is shorter by the strip and so
    // ends below it.
    out.screen = {{r.min.x * f, h - r.max.y * f}, {r.max.x * f, h - r.min.y * f}};
    return out;
}

Rect RectTransform::screenRect() const {
    return rects().screen;
}

}  // namespace eng
