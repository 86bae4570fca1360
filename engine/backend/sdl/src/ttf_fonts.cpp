/*
 * Finds a system font through fontconfig and uses SDL_ttf to measure text and draw it into
 * bitmaps. The search can run on its own thread while the window starts; open collects its result
 * and must succeed before there is any text. One open face serves all sizes and rims, and is
 * switched over on demand. Measuring and drawing share the same layout and cached advances, so
 * they agree on line breaks, while glyphs are cached as bare coverage and get their colour only
 * when blended.
 */
#include "ttf_fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>

#include "eng/log.h"

namespace eng::sdl {

using gl::Bitmap;
using gl::blendCoverage;
using gl::decodeUtf8;
using gl::horizontalAlign;
using gl::layoutText;
using gl::LinePiece;
using gl::TextLine;
using gl::TextRun;

// Asks for a Chinese sans-serif first, then for any sans-serif. Fontconfig returns its nearest
// match even when that font lacks the language, so the characters themselves are checked.
std::optional<FontFile> findFont() {
    if (!FcInit()) return std::nullopt;
    auto match = [](const char* pattern) -> std::optional<FontFile> {
        FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
        if (!pat) return std::nullopt;
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult res = FcResultNoMatch;
        FcPattern* m = FcFontMatch(nullptr, pat, &res);
        FcPatternDestroy(pat);
        if (!m) return std::nullopt;
        std::optional<FontFile> out;
        FcChar8* file = nullptr;
        if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch && file) {
            FontFile f;
            // The string belongs to the pattern m, so the path is copied before m is destroyed
            // below.
            f.path = reinterpret_cast<const char*>(file);
            int index = 0;
            if (FcPatternGetInteger(m, FC_INDEX, 0, &index) == FcResultMatch) f.index = index;
            FcCharSet* cs = nullptr;
            // A few characters every menu uses: 中 文 关 卡 开 始.
            if (FcPatternGetCharSet(m, FC_CHARSET, 0, &cs) == FcResultMatch && cs) {
                // Assumed true until one of the characters is missing; a font that reports no
                // character set stays false.
                f.cjk = true;
                for (FcChar32 c : {0x4E2Du, 0x6587u, 0x5173u, 0x5361u, 0x5F00u, 0x59CBu})
                    if (!FcCharSetHasChar(cs, c)) f.cjk = false;
            }
            out = f;
        }
        FcPatternDestroy(m);
        return out;
    };
    auto cjk = match("sans-serif:lang=zh-cn");
    if (cjk && cjk->cjk) return cjk;
    // A first match without the Chinese characters is held back and returned only if this wider
    // search finds nothing.
    auto any = match("sans-serif");
    if (any) return any;
    return cjk;
}

// The search thread must end before FcFini takes fontconfig from under it, and the face must close
// before TTF_Quit. The future is still valid here only if open never took its result.
TtfFonts::~TtfFonts() {
    if (looking_.valid()) looking_.wait();  // a window that failed to open before the font was taken
    if (face_) TTF_CloseFont(face_);
    if (ttfInit_) TTF_Quit();
    // The font configuration stays loaded until this, the program's one font library, goes.
    if (fontconfig_) FcFini();
}

void TtfFonts::startLooking() {
    if (looking_.valid()) return;
    fontconfig_ = true;
    looking_ = std::async(std::launch::async, findFont);
}

// Waits for the search begun by startLooking, or searches here if there was none. A false return
// leaves usable_ unset, and then measure gives zero size and rasterise an empty bitmap.
bool TtfFonts::open() {
    fontconfig_ = true;
    auto found = looking_.valid() ? looking_.get() : findFont();
    if (TTF_Init() != 0) {
        Log::error(std::string("Text cannot be drawn: ") + TTF_GetError());
        return false;
    }
    ttfInit_ = true;
    if (!found) {
        Log::error(std::string("No font found for the labels: install the package ") + kCjkFontPackage +
                   "; the game runs without text.");
        return false;
    }
    file_ = *found;
    if (!file_.cjk)
        Log::error(std::string("No font with Chinese characters found: install the package ") +
                   kCjkFontPackage + "; labels are drawn with " + file_.path + " meanwhile.");
    // A trial opening: 16 is no lasting choice, since font() resizes the same face for each later
    // request.
    usable_ = font(16, 0) != nullptr;
    if (!usable_)
        Log::error("The font " + file_.path + " cannot be opened: " + TTF_GetError() +
                   "; the game runs without text.");
    return usable_;
}

// The pointer is to the one shared face, so the next call with another size or outline changes it
// for earlier holders too. Callers therefore read what they need, such as the line skip, before
// asking for another variant.
TTF_Font* TtfFonts::font(int pixelSize, int outline) {
    if (!face_) {
        if (faceSize_ < 0) return nullptr;  // a failure is remembered, not retried every frame
        face_ = TTF_OpenFontIndex(file_.path.c_str(), pixelSize, file_.index);
        if (!face_) {
            faceSize_ = -1;
            return nullptr;
        }
        TTF_SetFontHinting(face_, TTF_HINTING_LIGHT);
        faceSize_ = pixelSize;
    }
    if (pixelSize != faceSize_) {
        if (TTF_SetFontSize(face_, pixelSize) != 0) return nullptr;
        faceSize_ = pixelSize;
    }
    outline = std::max(0, outline);
    if (outline != faceOutline_) {
        TTF_SetFontOutline(face_, outline);
        faceOutline_ = outline;
    }
    return face_;
}

// Measured without a rim, so an outline never shifts the layout. Failures are cached too, as a
// default box, and a character with no ink width keeps only its advance.
gl::GlyphBox TtfFonts::box(int pixelSize, char32_t c) {
    auto key = std::make_pair(pixelSize, c);
    if (auto it = boxes_.find(key); it != boxes_.end()) return it->second;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
    gl::GlyphBox b;
    TTF_Font* f = font(pixelSize, 0);
    if (f && TTF_GlyphMetrics32(f, Uint32(c), &minx, &maxx, &miny, &maxy, &adv) == 0) {
        b.advance = float(adv);
        if (maxx > minx) {
            b.inkLeft = float(minx);
            b.inkRight = float(maxx);
        }
    }
    boxes_[key] = b;
    return b;
}

float TtfFonts::advance(int pixelSize, char32_t c) {
    return box(pixelSize, c).advance;
}

int TtfFonts::lineSkip(int pixelSize) {
    TTF_Font* f = usable_ ? font(pixelSize, 0) : nullptr;
    return f ? TTF_FontLineSkip(f) : pixelSize;
}

// The height is the line skip times the number of lines: three lines with a skip of 20 give 60.
// The padding that rasterise adds round its bitmap is not included.
Vec2 TtfFonts::measure(const std::vector<TextRun>& runs, int pixelSize, float wrapWidth) {
    TTF_Font* f = usable_ ? font(pixelSize, 0) : nullptr;
    if (!f) return {0, 0};
    const int skip = TTF_FontLineSkip(f);
    auto lines = layoutText(runs, wrapWidth, [&](char32_t c) { return box(pixelSize, c); });
    float widest = 0;
    for (auto& l : lines) widest = std::max(widest, l.width);
    return {widest, float(skip * int(lines.size()))};
}

// The reference is good only until a later call empties the cache, so use it before asking for
// another glyph. Each early return leaves an empty entry behind: a space or a failed glyph is not
// tried again, and rasterise skips it.
const TtfFonts::Glyph& TtfFonts::glyph(int pixelSize, int outline, char32_t c) {
    auto key = std::make_tuple(pixelSize, outline, c);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    // Every pixel size a window has been resized to keeps its glyphs; a long session starts afresh.
    if (glyphs_.size() > 20000) glyphs_.clear();
    Glyph& g = glyphs_[key];
    TTF_Font* f = font(pixelSize, outline);
    if (!f) return g;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
    if (c == U' ' || TTF_GlyphMetrics32(f, Uint32(c), &minx, &maxx, &miny, &maxy, &adv) != 0) return g;
    SDL_Surface* drawn = TTF_RenderGlyph32_Blended(f, Uint32(c), SDL_Color{255, 255, 255, 255});
    if (!drawn) return g;
    // The conversion guarantees 32-bit pixels with alpha in the top byte, which is the only part
    // kept below; the white ink itself is thrown away.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(drawn);
    if (!s) return g;
    // A glyph drawn alone has the pen at the top left of its surface, moved right by whatever of it
    // lies left of the pen and down by whatever rises above the ascent; a rim adds its width to both.
    // (The metrics' top includes the rim twice.)
    const int top = maxy - 2 * outline;
    // With an outline of 2, minx -1, maxy 20 and an ascent of 18, top is 16, so x is -(1 + 2) = -3
    // and y is -(0 + 2) = -2.
    g.x = -(std::max(0, -minx) + outline);
    g.y = -(std::max(0, top - TTF_FontAscent(f)) + outline);
    g.width = s->w;
    g.height = s->h;
    g.cover.resize(std::size_t(s->w) * std::size_t(s->h));
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        // Rows are stepped in bytes by the pitch, which may be more than width times 4.
        auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            g.cover[std::size_t(y) * std::size_t(s->w) + std::size_t(x)] = Uint8(row[x] >> 24);
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return g;
}

// Returns an empty bitmap when there is no usable font, nothing with width to draw, or a side over
// 8192 pixels. The line skip is read before glyph() can put a rim on the shared face.
Bitmap TtfFonts::rasterise(const std::vector<TextRun>& runs, Color ink, int pixelSize, float wrapWidth,
                           TextAlign align, int outline, Color outlineColor) {
    Bitmap bmp;
    TTF_Font* f = usable_ ? font(pixelSize, 0) : nullptr;
    if (!f) return bmp;
    const int skip = TTF_FontLineSkip(f);
    const bool rim = outline > 0;
    auto lines = layoutText(runs, wrapWidth, [&](char32_t c) { return box(pixelSize, c); });
    float widest = 0;
    for (auto& l : lines) widest = std::max(widest, l.width);
    // Room on each side for the rim plus 2 pixels: an outline of 3 gives 5, so a widest line of
    // 100.4 makes a bitmap 101 + 10 = 111 wide.
    int pad = 2 + outline;
    bmp.width = int(std::ceil(widest)) + 2 * pad;
    bmp.height = skip * int(lines.size()) + 2 * pad;
    if (widest <= 0 || bmp.width > 8192 || bmp.height > 8192) return {};
    bmp.rgba.assign(std::size_t(bmp.width) * std::size_t(bmp.height) * 4, 0);
    float k = horizontalAlign(align);
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const TextLine& line = lines[li];
        const int x0 = pad + int(std::lround((widest - line.width) * k));
        const int y = pad + int(li) * skip;
        // The whole line's rims go down before its glyphs, or a letter's rim would cover the edge
        // of the letter before it. Without a rim only pass 1 runs.
        for (int pass = rim ? 0 : 1; pass < 2; ++pass) {
            for (const LinePiece& p : line.pieces) {
                Color c = pass == 0 ? outlineColor : runs[p.run].color.value_or(ink);
                // The pen moves by the main font's advances in both passes, so the rim lies under its glyph.
                float pen = float(x0) + p.x;
                for (char32_t cp : decodeUtf8(p.text)) {
                    const Glyph& g = glyph(pixelSize, pass == 0 ? outline : 0, cp);
                    // Only the drawn position is rounded; the pen keeps its fraction, so rounding
                    // errors do not add up along the line.
                    if (!g.cover.empty())
                        blendCoverage(bmp, g.cover.data(), g.width, g.height, int(std::lround(pen)) + g.x,
                                      y + g.y, c);
                    pen += advance(pixelSize, cp);
                }
            }
        }
    }
    return bmp;
}

}  // namespace eng::sdl
