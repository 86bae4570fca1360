// Glyphs onto a label's raster, shared by both font rasterisers.
#include <algorithm>
#include <cmath>

#include "eng/backend/gl/fonts.h"

namespace eng::gl {

// Lays one glyph's coverage map over the raster with its first row and column at x, y, which may
// be negative: pixels outside dst are skipped one by one, so a glyph cut by an edge keeps its
// inner part.
void blendCoverage(Bitmap& dst, const std::uint8_t* cover, int width, int height, int x, int y, Color c) {
    const float src[3] = {std::clamp(c.r, 0.0f, 1.0f) * 255, std::clamp(c.g, 0.0f, 1.0f) * 255,
                          std::clamp(c.b, 0.0f, 1.0f) * 255};
    for (int row = 0; row < height; ++row) {
        int dy = y + row;
        if (dy < 0 || dy >= dst.height) continue;
        for (int col = 0; col < width; ++col) {
            int dx = x + col;
            if (dx < 0 || dx >= dst.width) continue;
            float a = float(cover[std::size_t(row) * std::size_t(width) + std::size_t(col)]) / 255.0f * c.a;
            if (a <= 0) continue;
            std::uint8_t* d = &dst.rgba[(std::size_t(dy) * std::size_t(dst.width) + std::size_t(dx)) * 4];
            // Straight alpha, so the mix is divided by oa: a = 0.5 on an empty pixel stores src
            // itself with alpha 128, not a darkened colour.
            float da = float(d[3]) / 255.0f, oa = a + da * (1 - a);
            for (int k = 0; k < 3; ++k)
                d[k] = std::uint8_t(
                    std::lround((src[k] * a + float(d[k]) * da * (1 - a)) / std::max(oa, 1e-6f)));
            d[3] = std::uint8_t(std::lround(oa * 255));
        }
    }
}

}  // namespace eng::gl
