#include "ttf_fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>

#include "eng/log.h"

namespace eng::sdl {

using gl::Bitmap;
using gl::horizontalAlign;
using gl::layoutText;
using gl::LinePiece;
using gl::TextLine;
using gl::TextRun;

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
            f.path = reinterpret_cast<const char*>(file);
            int index = 0;
            if (FcPatternGetInteger(m, FC_INDEX, 0, &index) == FcResultMatch) f.index = index;
            FcCharSet* cs = nullptr;
            // A few characters every menu uses: 中 文 关 卡 开 始.
            if (FcPatternGetCharSet(m, FC_CHARSET, 0, &cs) == FcResultMatch && cs) {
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
    auto any = match("sans-serif");
    if (any) return any;
    return cjk;
}

TtfFonts::~TtfFonts() {
    for (auto& [key, f] : fonts_) TTF_CloseFont(f);
    if (ttfInit_) TTF_Quit();
    // The font configuration stays loaded until this, the program's one font library, goes.
    if (fontconfig_) FcFini();
}

bool TtfFonts::open() {
    if (TTF_Init() != 0) {
        Log::error(std::string("Text cannot be drawn: ") + TTF_GetError());
        return false;
    }
    ttfInit_ = true;
    fontconfig_ = true;
    auto found = findFont();
    if (!found) {
        Log::error(std::string("No font found for the labels: install the package ") + kCjkFontPackage +
                   "; the game runs without text.");
        return false;
    }
    file_ = *found;
    if (!file_.cjk)
        Log::error(std::string("No font with Chinese characters found: install the package ") +
                   kCjkFontPackage + "; labels are drawn with " + file_.path + " meanwhile.");
    usable_ = font(16, 0) != nullptr;
    if (!usable_)
        Log::error("The font " + file_.path + " cannot be opened: " + TTF_GetError() +
                   "; the game runs without text.");
    return usable_;
}

TTF_Font* TtfFonts::font(int pixelSize, int outline) {
    auto key = std::make_pair(pixelSize, outline);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFontIndex(file_.path.c_str(), pixelSize, file_.index);
    if (f) {
        TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
        if (outline > 0) TTF_SetFontOutline(f, outline);
    }
    fonts_[key] = f;  // a failure is remembered too, not retried every frame
    return f;
}

float TtfFonts::advance(TTF_Font* f, char32_t c) {
    auto key = std::make_pair(f, c);
    if (auto it = advances_.find(key); it != advances_.end()) return it->second;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
    float a = 0;
    if (TTF_GlyphMetrics32(f, Uint32(c), &minx, &maxx, &miny, &maxy, &adv) == 0) a = float(adv);
    advances_[key] = a;
    return a;
}

int TtfFonts::lineSkip(int pixelSize) {
    TTF_Font* f = usable_ ? font(pixelSize, 0) : nullptr;
    return f ? TTF_FontLineSkip(f) : pixelSize;
}

namespace {

SDL_Color sdlColor(const Color& c) {
    auto b = [](float v) { return Uint8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return {b(c.r), b(c.g), b(c.b), 255};
}

// Source-over of a rendered piece onto the bitmap.
void blend(Bitmap& dst, SDL_Surface* src, int ox, int oy, float alpha) {
    SDL_Surface* s = src;
    if (src->format->format != SDL_PIXELFORMAT_ARGB8888) {
        s = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0);
        if (!s) return;
    }
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        int dy = oy + y;
        if (dy < 0 || dy >= dst.height) continue;
        auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            int dx = ox + x;
            if (dx < 0 || dx >= dst.width) continue;
            Uint32 p = row[x];
            float a = float(p >> 24) / 255.0f * alpha;
            if (a <= 0) continue;
            std::uint8_t* d = &dst.rgba[(std::size_t(dy) * std::size_t(dst.width) + std::size_t(dx)) * 4];
            float da = float(d[3]) / 255.0f, oa = a + da * (1 - a);
            const float src3[3] = {float((p >> 16) & 255), float((p >> 8) & 255), float(p & 255)};
            for (int k = 0; k < 3; ++k)
                d[k] = std::uint8_t(
                    std::lround((src3[k] * a + float(d[k]) * da * (1 - a)) / std::max(oa, 1e-6f)));
            d[3] = std::uint8_t(std::lround(oa * 255));
        }
    }
    SDL_UnlockSurface(s);
    if (s != src) SDL_FreeSurface(s);
}

}  // namespace

Vec2 TtfFonts::measure(const std::vector<TextRun>& runs, int pixelSize, float wrapWidth) {
    TTF_Font* f = usable_ ? font(pixelSize, 0) : nullptr;
    if (!f) return {0, 0};
    auto lines = layoutText(runs, wrapWidth, [&](char32_t c) { return advance(f, c); });
    float widest = 0;
    for (auto& l : lines) widest = std::max(widest, l.width);
    return {widest, float(TTF_FontLineSkip(f) * int(lines.size()))};
}

Bitmap TtfFonts::rasterise(const std::vector<TextRun>& runs, Color ink, int pixelSize, float wrapWidth,
                           TextAlign align, int outline, Color outlineColor) {
    Bitmap bmp;
    TTF_Font* f = usable_ ? font(pixelSize, 0) : nullptr;
    TTF_Font* rim = f && outline > 0 ? font(pixelSize, outline) : nullptr;
    if (!f) return bmp;
    auto lines = layoutText(runs, wrapWidth, [&](char32_t c) { return advance(f, c); });
    float widest = 0;
    for (auto& l : lines) widest = std::max(widest, l.width);
    int skip = TTF_FontLineSkip(f);
    int pad = 2 + outline;
    bmp.width = int(std::ceil(widest)) + 2 * pad;
    bmp.height = skip * int(lines.size()) + 2 * pad;
    if (widest <= 0 || bmp.width > 8192 || bmp.height > 8192) return {};
    bmp.rgba.assign(std::size_t(bmp.width) * std::size_t(bmp.height) * 4, 0);
    float k = horizontalAlign(align);
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const TextLine& line = lines[li];
        float x0 = float(pad) + (widest - line.width) * k;
        int y = pad + int(li) * skip;
        for (int pass = rim ? 0 : 1; pass < 2; ++pass) {
            for (const LinePiece& p : line.pieces) {
                Color c = pass == 0 ? outlineColor : runs[p.run].color.value_or(ink);
                TTF_Font* use = pass == 0 ? rim : f;
                SDL_Surface* s = TTF_RenderUTF8_Blended(use, p.text.c_str(), sdlColor(c));
                if (!s) continue;
                int shift = pass == 0 ? -outline : 0;
                blend(bmp, s, int(std::lround(x0 + p.x)) + shift, y + shift, c.a);
                SDL_FreeSurface(s);
            }
        }
    }
    return bmp;
}

}  // namespace eng::sdl
