#pragma once
// Fonts: the file found with fontconfig (a CJK-capable one when there is any), opened with SDL2_ttf
// at the pixel sizes asked for, and text rasterised from a layout. The browser build (RB_FONTS_STB)
// rasterises with stb_truetype from the font it ships instead; the class is the same.
#ifndef RB_FONTS_STB
#include <SDL_ttf.h>
#endif

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "eng/math.h"
#include "eng/ui/widgets.h"
#include "text_layout.h"

namespace eng::sdl {

struct FontFile {
    std::string path;
    int index = 0;
    bool cjk = false;  // has Chinese characters
};

// The font for the game's labels: one that fontconfig lists for language "zh-cn" and that really has
// Chinese characters; failing that, its best ordinary font (cjk false); none when it knows no font.
std::optional<FontFile> findFont();

// The package a player installs to get Chinese labels.
inline constexpr const char* kCjkFontPackage = "fonts-wqy-microhei";

// Where a label of this alignment sits in its box: 0 at the left (top), 1 at the right (bottom).
float horizontalAlign(TextAlign a);
float verticalAlign(TextAlign a);

struct Bitmap {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // straight alpha, rows top to bottom
};

class Fonts {
public:
    Fonts() = default;
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // Finds and checks the font. Logs one error line naming the package to install when there is no
    // CJK font (labels then draw with what there is, or not at all). False when no font is usable.
    bool open();
    bool usable() const { return usable_; }
    const FontFile& file() const { return file_; }

    // Text laid out and drawn: runs without a colour of their own take `ink`; lines aligned within the
    // widest line by the horizontal part of `align`. With an outline, each glyph gets a rim of
    // `outline` pixels in `outlineColor` (labels over the machine).
    Bitmap render(const std::vector<TextRun>& runs, Color ink, int pixelSize, float wrapWidth, TextAlign align,
                  int outline = 0, Color outlineColor = Color::black());

    int lineSkip(int pixelSize);
    // The laid-out text's size in pixels without the raster's padding: its widest line and the height
    // of its lines. Zero when no font is usable.
    Vec2 measure(const std::vector<TextRun>& runs, int pixelSize, float wrapWidth);

private:
    FontFile file_;
    bool usable_ = false;
#ifdef RB_FONTS_STB
    struct Face;
    std::shared_ptr<Face> face_;  // shared: its type is complete only in the rasteriser
#else
    TTF_Font* font(int pixelSize, int outline);
    float advance(TTF_Font* f, char32_t c);

    bool ttfInit_ = false;
    bool fontconfig_ = false;
    std::map<std::pair<int, int>, TTF_Font*> fonts_;
    std::map<std::pair<TTF_Font*, char32_t>, float> advances_;
#endif
};

}  // namespace eng::sdl
