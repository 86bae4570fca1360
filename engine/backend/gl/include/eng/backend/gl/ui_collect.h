#pragma once
// What the renderer draws of the interface this frame, in draw order, with no graphics calls: each
// graphic's rectangle in screen pixels, its colour times its button's look, and a shadow item before
// every graphic whose object carries an enabled Shadow.
#include <string>
#include <vector>

#include "eng/math.h"
#include "eng/ui/rect_transform.h"
#include "eng/ui/widgets.h"

namespace eng::gl {

struct UiItem {
    enum class Kind { Fill, Sprite, Text };
    Kind kind = Kind::Fill;
    Rect rect;               // screen pixels, origin top left
    Vec4 color{1, 1, 1, 1};  // the tint: the graphic's colour times its button's look (text: alpha only)
    bool shadow = false;     // drawn in `color` from the shape's coverage only
    float corner = 0;        // rounded corners (pixels) for button faces
    std::string sprite;
    // Text: laid out at `pixelSize` and `wrapWidth` (pixels, 0: no wrapping), then drawn at `scale`
    // (the widget's own scale when it grows; about 1 when it shrinks, the size already taking it).
    std::string text;
    int pixelSize = 0;
    float wrapWidth = 0;
    float scale = 1;
    TextAlign align = TextAlign::MiddleCenter;
    Vec4 ink{0, 0, 0, 1};  // the text's own colour, baked into its raster (mark-up may colour parts)
};

// The interface of every open canvas, for the engine's current screen size, the focus ring last.
void collectUi(std::vector<UiItem>& out);
// The focus ring while it shows: a white band round the focused button and a near-black one round
// that, each at least 3 pixels, appended to out.
void focusRing(std::vector<UiItem>& out);

// How a label is drawn at the engine's current screen size: its rectangle, pixel size, wrap width and
// scale (colours and look left to the caller). False for an empty label or one with no rectangle.
bool textItem(const Text& text, UiItem* out);
// The same from rectangles already worked out.
bool textItem(const Text& text, const RectTransform::Rects& rects, UiItem* out);

// Where a text item's raster of this size (with the fonts' margin, see Fonts::render) is drawn on
// screen: aligned in the item's rectangle at the item's scale, pixel for pixel when that is within a few
// percent of 1.
Rect textRasterRect(const UiItem& item, Vec2 rasterSize);

// Where drawing may start: the last plain opaque fill that covers the whole screen hides the scene and
// everything drawn before it, so the frame is cleared to its colour (in *clear) and drawn from the
// item after it. 0 (and *clear untouched) when nothing covers the screen.
std::size_t firstVisible(const std::vector<UiItem>& items, Vec2 screen, Vec4* clear);

inline Vec4 toVec4(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}

}  // namespace eng::gl
