// The browser's fonts, laid out by the same text layout as the window's fonts so labels wrap and
// align alike.
#include "stb_fonts.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "eng/files.h"
#include "eng/log.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

namespace eng::web {

using gl::Bitmap;
using gl::blendCoverage;
using gl::decodeUtf8;
using gl::horizontalAlign;
using gl::layoutText;
using gl::LinePiece;
using gl::TextLine;
using gl::TextRun;

// The parsed font together with the file bytes it reads from: stbtt_fontinfo keeps a pointer into
// data, so data must stay unchanged for as long as info is used.
struct StbFonts::Face {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;
    std::map<std::pair<int, char32_t>, gl::GlyphBox> boxes;

    float scale(int pixelSize) const { return stbtt_ScaleForMappingEmToPixels(&info, float(pixelSize)); }
    // Whole-pixel advances, as the glyphs are drawn at whole pixels.
    gl::GlyphBox box(int pixelSize, char32_t c) {
        // Kept per size and character, since layout and drawing ask for the same glyphs over and
        // over. Entries stay for the life of the Face.
        auto key = std::make_pair(pixelSize, c);
        if (auto it = boxes.find(key); it != boxes.end()) return it->second;
        int adv = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&info, int(c), &adv, &lsb);
        const float s = scale(pixelSize);
        gl::GlyphBox b;
        // With 1000 units to the em, an advance of 520 at 20 pixels is 10.4 and becomes 10.
        b.advance = std::round(float(adv) * s);
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetCodepointBitmapBox(&info, int(c), s, s, &x0, &y0, &x1, &y1);
        // A glyph without ink, such as a space, keeps the ink edges GlyphBox starts with and still
        // has its advance.
        if (x1 > x0) {
            b.inkLeft = float(x0);
            b.inkRight = float(x1);
        }
        boxes[key] = b;
        return b;
    }
    float advance(int pixelSize, char32_t c) { return box(pixelSize, c).advance; }
};

namespace {
// Far above any font of ours (the page's cut is under 0.1 MB, a whole CJK font some 20 MB).
constexpr std::uintmax_t kMaxFontBytes = std::uintmax_t{64} << 20;
}  // namespace

// Both are defined here, where Face is complete: the header only declares it, and unique_ptr needs
// the whole type to delete it.
StbFonts::StbFonts() = default;
StbFonts::~StbFonts() = default;

// Works on a local Face and hands it to face_ only once it has parsed, so a failed load never
// makes usable() true.
bool StbFonts::open() {
    const std::string path = RB_WEB_FONT;
    // In one read: the font is the largest file the first frame waits for.
    FileRead file = readFileBounded(path, kMaxFontBytes);
    auto face = std::make_unique<Face>();
    face->data.assign(file.bytes.begin(), file.bytes.end());
    // An empty read takes the same failure path as bytes that stb_truetype does not recognise as a
    // font.
    int offset = face->data.empty() ? -1 : stbtt_GetFontOffsetForIndex(face->data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&face->info, face->data.data(), offset)) {
        Log::error("The font " + path + " is missing or damaged; the game runs without text.");
        return false;
    }
    // These are font units, not pixels, and descent is normally negative, being below the
    // baseline.
    stbtt_GetFontVMetrics(&face->info, &face->ascent, &face->descent, &face->lineGap);
    // A few characters every menu uses: 中 文 关 卡 开 始.
    bool cjk = true;
    // One missing character is enough for the error line, but the font is still used.
    for (int c : {0x4E2D, 0x6587, 0x5173, 0x5361, 0x5F00, 0x59CB})
        if (!stbtt_FindGlyphIndex(&face->info, c)) cjk = false;
    if (!cjk) Log::error("The font " + path + " has no Chinese characters; labels may show gaps.");
    face_ = std::move(face);
    return true;
}

// Ascent 900, descent -200 and no gap at 1000 units to the em make 1100 units, so 22 pixels at
// size 20. Without a font the pixel size itself stands in.
int StbFonts::lineSkip(int pixelSize) {
    if (!usable()) return pixelSize;
    return int(std::lround(float(face_->ascent - face_->descent + face_->lineGap) * face_->scale(pixelSize)));
}

// Lays out with the same boxes and wrap width as rasterise, so both break lines alike. The padding
// rasterise adds is not counted here.
Vec2 StbFonts::measure(const std::vector<TextRun>& runs, int pixelSize, float wrapWidth) {
    if (!usable() || pixelSize <= 0) return {0, 0};
    auto lines = layoutText(runs, wrapWidth, [&](char32_t c) { return face_->box(pixelSize, c); });
    float widest = 0;
    for (auto& l : lines) widest = std::max(widest, l.width);
    return {widest, float(lineSkip(pixelSize) * int(lines.size()))};
}

namespace {

// The coverage grown by r pixels in every direction (a rim around the glyph), r pixels of margin added.
std::vector<std::uint8_t> dilate(const std::vector<std::uint8_t>& cover, int w, int h, int r, int* ow,
                                 int* oh) {
    *ow = w + 2 * r;
    *oh = h + 2 * r;
    std::vector<std::uint8_t> out(std::size_t(*ow) * std::size_t(*oh), 0);
    for (int y = 0; y < *oh; ++y)
        for (int x = 0; x < *ow; ++x) {
            std::uint8_t best = 0;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    // Keeps the rim round: for r = 2 the offset (2, 0) counts, as 4 is not above
                    // 4, while (2, 1) gives 5 and is skipped.
                    if (dx * dx + dy * dy > r * r) continue;
                    // The output is shifted by the margin: with r = 2, output pixel (0, 2) reaches
                    // source pixel (0, 0) through dx = 2, dy = 0.
                    int sx = x - r + dx, sy = y - r + dy;
                    if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
                    // Taking the largest coverage, not a sum, carries the glyph's soft edge over
                    // to the rim without overflowing a byte.
                    best = std::max(best, cover[std::size_t(sy) * std::size_t(w) + std::size_t(sx)]);
                }
            out[std::size_t(y) * std::size_t(*ow) + std::size_t(x)] = best;
        }
    return out;
}

}  // namespace

Bitmap StbFonts::rasterise(const std::vector<TextRun>& runs, Color ink, int pixelSize, float wrapWidth,
                           TextAlign align, int outline, Color outlineColor) {
    Bitmap bmp;
    if (!usable() || pixelSize <= 0) return bmp;
    Face& f = *face_;
    const float scale = f.scale(pixelSize);
    auto lines = layoutText(runs, wrapWidth, [&](char32_t c) { return f.box(pixelSize, c); });
    float widest = 0;
    for (auto& l : lines) widest = std::max(widest, l.width);
    int skip = lineSkip(pixelSize);
    // dilate grows a glyph by outline pixels on each side, so the padding must grow with it: an
    // outline of 3 gives 5 pixels per side.
    int pad = 2 + outline;
    bmp.width = int(std::ceil(widest)) + 2 * pad;
    bmp.height = skip * int(lines.size()) + 2 * pad;
    const int baseline = int(std::lround(float(f.ascent) * scale));
    // A glyph may reach below the font's own descent (a "g" at a large size): the raster holds it whole.
    if (!lines.empty()) {
        // Only the last line needs this, as earlier ones have another line's room below. With skip
        // 22, baseline 18 and lowest 6, two lines need 22 + 18 + 6 = 46 pixels, not 44, before
        // padding.
        int lowest = 0;
        for (const LinePiece& p : lines.back().pieces)
            for (char32_t cp : decodeUtf8(p.text)) {
                int gx0 = 0, gy0 = 0, gx1 = 0, gy1 = 0;
                stbtt_GetCodepointBitmapBox(&f.info, int(cp), scale, scale, &gx0, &gy0, &gx1, &gy1);
                if (gy1 > gy0) lowest = std::max(lowest, gy1);
            }
        bmp.height = std::max(bmp.height, skip * (int(lines.size()) - 1) + baseline + lowest + 2 * pad);
    }
    // Returns a fresh Bitmap because bmp already carries a size but no pixels. Checking before the
    // allocation caps it at 8192 x 8192 x 4 bytes, 256 MB.
    if (widest <= 0 || bmp.width > 8192 || bmp.height > 8192) return {};
    bmp.rgba.assign(std::size_t(bmp.width) * std::size_t(bmp.height) * 4, 0);
    float k = horizontalAlign(align);
    std::vector<std::uint8_t> cover;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const TextLine& line = lines[li];
        const int x0 = pad + int(std::lround((widest - line.width) * k));
        int y = pad + int(li) * skip + baseline;
        // All rims of a line go down before its fills, or the rim of one glyph would cover the
        // edge of its neighbour. Without an outline only the fill pass runs.
        for (int pass = outline > 0 ? 0 : 1; pass < 2; ++pass) {
            for (const LinePiece& p : line.pieces) {
                Color c = pass == 0 ? outlineColor : runs[p.run].color.value_or(ink);
                float x = float(x0) + p.x;
                for (char32_t cp : decodeUtf8(p.text)) {
                    int gx0 = 0, gy0 = 0, gx1 = 0, gy1 = 0;
                    stbtt_GetCodepointBitmapBox(&f.info, int(cp), scale, scale, &gx0, &gy0, &gx1, &gy1);
                    int w = gx1 - gx0, h = gy1 - gy0;
                    int gx = int(std::lround(x));
                    // The pen moves before the skip below, so spaces and glyphs left undrawn still
                    // take up their width.
                    x += f.advance(pixelSize, cp);
                    if (w <= 0 || h <= 0 || w > 1024 || h > 1024) continue;
                    cover.assign(std::size_t(w) * std::size_t(h), 0);
                    stbtt_MakeCodepointBitmap(&f.info, cover.data(), w, h, w, scale, scale, int(cp));
                    if (pass == 0) {
                        int ow = 0, oh = 0;
                        auto rim = dilate(cover, w, h, outline, &ow, &oh);
                        // The rim's bitmap starts outline pixels left of and above the glyph's
                        // own, which keeps the fill centred in it.
                        blendCoverage(bmp, rim.data(), ow, oh, gx + gx0 - outline, y + gy0 - outline, c);
                    } else {
                        blendCoverage(bmp, cover.data(), w, h, gx + gx0, y + gy0, c);
                    }
                }
            }
        }
    }
    return bmp;
}

}  // namespace eng::web
