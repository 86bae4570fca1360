#pragma once
// Canvas: the root of a set of widgets, drawn over the whole screen.
//
// Scaling rule: the canvas is laid out in canvas units and drawn at `scaleFactor()` screen pixels per
// unit, where
//   scaleFactor = 2 ^ lerp(log2(screen.w / reference.w), log2(screen.h / reference.h), match)
// With match 0.5 (the default) that is the geometric mean of the width and height ratios: a screen
// of the reference resolution draws 1:1, one twice as wide and twice as high draws at 2, and a
// screen of another aspect grows one way and shrinks the other so the layout keeps its proportions.
// The factor is capped at both ratios (screen.w / reference.w and screen.h / reference.h), so the canvas
// is never narrower nor lower than the reference: what fits the reference fits every screen.
// The canvas rectangle is the screen size divided by the factor, so it always covers the screen.
//
// While a strip at the top is reserved (UISystem::setReservedTop), "the screen" above means the part
// below the strip: canvases lay out and scale there, so nothing of theirs lies under the strip. A canvas
// with overReservedTop (the one that fills the strip) keeps the whole screen.
//
// Canvases draw in order of `sortingOrder` (lower first, later on top); canvases of equal order
// draw in hierarchy order.
#include "eng/component.h"
#include "eng/math.h"
#include "eng/ui/rect_transform.h"

namespace eng {

class Canvas : public Component {
    RB_COMPONENT(Canvas)
public:
    Vec2 referenceResolution{1920, 1080};
    float matchWidthOrHeight = 0.5f;
    int sortingOrder = 0;
    bool overReservedTop = false;

    // Screen pixels per canvas unit, for the engine's current screen size.
    float scaleFactor() const;
    // The canvas rectangle in canvas units: (0, 0) to screen size / scaleFactor.
    Rect rect() const;

    // The screen pixels the canvas lays out in (the screen, less any reserved strip).
    Vec2 area() const;
    // Canvas units to screen pixels (origin top left, y down) and back.
    Vec2 canvasToScreen(Vec2 p) const;
    Vec2 screenToCanvas(Vec2 p) const;

    void awake() override;
};

}  // namespace eng
