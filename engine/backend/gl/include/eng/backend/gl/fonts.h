#pragma once
// What the renderer asks of a font: rasters of laid-out text, line heights and sizes. Each platform
// brings its own rasteriser behind this (the window's through SDL2_ttf, the page's through
// stb_truetype), both laying out with text_layout.h so labels wrap and align alike.
#include <cstdint>
#include <vector>

#include "eng/backend/gl/text_layout.h"
#include "eng/math.h"
#include "eng/ui/widgets.h"

namespace eng::gl {

// Where a label of this alignment sits in its box: 0 at the left (top), 1 at the right (bottom).
float horizontalAlign(TextAlign a);
float verticalAlign(TextAlign a);

struct Bitmap {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // straight alpha, rows top to bottom
};

// Source-over of a glyph's coverage (one byte a pixel, rows `width` long) in one colour onto the
// bitmap with its top left corner at (x, y); what falls outside the bitmap is dropped.
void blendCoverage(Bitmap& dst, const std::uint8_t* cover, int width, int height, int x, int y, Color c);

class Fonts {
public:
    Fonts() = default;
    virtual ~Fonts() = default;
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // False when no font is usable: no text is drawn then.
    virtual bool usable() const = 0;

    // Text laid out and drawn: runs without a colour of their own take `ink`; lines aligned within the
    // widest line by the horizontal part of `align`. With an outline, each glyph gets a rim of
    // `outline` pixels in `outlineColor` (labels over the machine). The raster has a margin of
    // 2 + outline pixels on every side.
    Bitmap render(const std::vector<TextRun>& runs, Color ink, int pixelSize, float wrapWidth,
                  TextAlign align, int outline = 0, Color outlineColor = Color::black()) {
        return rasterise(runs, ink, pixelSize, wrapWidth, align, outline, outlineColor);
    }

    virtual int lineSkip(int pixelSize) = 0;
    // The laid-out text's size in pixels without the raster's padding: its widest line and the height
    // of its lines. Zero when no font is usable.
    virtual Vec2 measure(const std::vector<TextRun>& runs, int pixelSize, float wrapWidth) = 0;

protected:
    virtual Bitmap rasterise(const std::vector<TextRun>& runs, Color ink, int pixelSize, float wrapWidth,
                             TextAlign align, int outline, Color outlineColor) = 0;
};

}  // namespace eng::gl
