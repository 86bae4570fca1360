#pragma once
// RectTransform: a widget's rectangle, anchored to its parent's rectangle.
//
// Canvas units: origin at the canvas's bottom-left corner, x to the right, y up. The rectangle is
// laid out from the parent's rectangle (the nearest parent with a RectTransform, or the canvas):
//   anchor box  = the part of the parent between anchorMin and anchorMax (0..1 of its size),
//   size        = anchor box size + sizeDelta,
//   pivot point = the point of the anchor box at `pivot` + anchoredPosition,
// and the rectangle is placed so that its own `pivot` lies on the pivot point.
//
// anchoredPosition is the x and y of the object's Transform local position, so moving the transform
// moves the widget. Local scale (x, y) scales the rectangle about its pivot, and scales its children
// with it; rotation and z play no part in the layout. Buttons and free labels also grow by the
// player's text size (UISystem::textScale) about their pivot.
#include "eng/component.h"
#include "eng/math.h"

namespace eng {

class Canvas;

struct Rect {
    Vec2 min{0, 0};
    Vec2 max{0, 0};

    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    // Inclusive of the min edges, exclusive of the max edges, so neighbours never share a point.
    bool contains(Vec2 p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }
    bool operator==(const Rect&) const = default;
};

enum class RectEdge { Left, Right, Top, Bottom };

class RectTransform : public Component {
    RB_COMPONENT(RectTransform)
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100, 100};
    // The most the text size grows this widget by (0: as much as the text size says). For a row too
    // full to let every button grow the whole way; its label grows with it, no further.
    float textGrowLimit = 0;
    // Another layout for the large text size, where grown widgets would not fit the normal one (fewer
    // columns, a taller panel): added to sizeDelta and to the anchored position while the text scale is
    // above 1, so the layout follows the setting the moment it changes.
    Vec2 largeTextResize{0, 0};
    Vec2 largeTextShift{0, 0};

    Vec2 anchoredPosition() const;
    void setAnchoredPosition(Vec2 p);

    // Fills the parent: anchors at the corners, no size difference, centred.
    void stretchToParent();
    // Docks to one edge of the parent: anchored to that edge, `inset` away from it, `size` across it.
    // Only the axis of that edge changes (docking to the top leaves x as it was).
    void dockToParentEdge(RectEdge edge, float inset, float size);
    // Docks to the parent's top edge (or left edge) with zero inset, keeping the current height
    // (or width).
    void dockToTop();
    void dockToLeft();

    // The size from the layout, before any scale.
    Vec2 size() const;
    // The laid-out rectangle in canvas units, before any scale.
    Rect layoutRect() const;
    // The rectangle in canvas units with this object's and its parents' scales applied.
    Rect canvasRect() const;
    // The same in screen pixels (origin top left, y down), through the canvas's scale factor.
    Rect screenRect() const;

    // The nearest canvas at or above this object, or null.
    Canvas* canvas() const;

    // All three rectangles and the canvas's scale factor from one walk up the parents, for those
    // that want them all every frame (the renderer).
    struct Rects {
        Rect layout, canvas, screen;
        float scaleFactor = 1;
    };
    Rects rects() const;

private:
    // p -> scale * p + offset, per axis.
    struct Map2 {
        Vec2 scale{1, 1};
        Vec2 offset{0, 0};
        Vec2 apply(Vec2 p) const { return scale * p + offset; }
    };
    struct Placement {
        Rect layout;
        Map2 map;
    };
    Placement placement() const;
    // A button, or a label outside any button: grown by the text scale (UISystem::textScale).
    bool growsWithText() const;
};

}  // namespace eng
