#pragma once
// The window's fonts: the file found with fontconfig (a CJK-capable one when there is any), opened
// once with SDL2_ttf and set to each pixel size asked for, and text rasterised from a layout. Lines
// are drawn glyph by glyph at the advances they were measured and wrapped with: SDL2_ttf's own line
// drawing places glyphs by its shaper and comes out wider than the advances say.
#include <SDL_ttf.h>

#include <cstdint>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "eng/backend/gl/fonts.h"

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

class TtfFonts : public gl::Fonts {
public:
    TtfFonts() = default;
    ~TtfFonts() override;

    // Starts looking for the font on a thread of its own: fontconfig reads its whole configuration
    // and caches first, which can go on while the window and the GL driver come up.
    void startLooking();
    // Finds (or takes what startLooking found) and checks the font. Logs one error line naming the
    // package to install when there is no CJK font (labels then draw with what there is, or not at
    // all). False when no font is usable.
    bool open();
    bool usable() const override { return usable_; }
    const FontFile& file() const { return file_; }

    int lineSkip(int pixelSize) override;
    Vec2 measure(const std::vector<gl::TextRun>& runs, int pixelSize, float wrapWidth) override;

private:
    gl::Bitmap rasterise(const std::vector<gl::TextRun>& runs, Color ink, int pixelSize, float wrapWidth,
                         TextAlign align, int outline, Color outlineColor) override;
    // A glyph's coverage and where its top left corner sits from the pen at the top of the line.
    struct Glyph {
        int x = 0, y = 0, width = 0, height = 0;
        std::vector<std::uint8_t> cover;
    };

    // The one face, set to a pixel size and rim; null when it cannot be.
    TTF_Font* font(int pixelSize, int outline);
    float advance(int pixelSize, char32_t c);
    gl::GlyphBox box(int pixelSize, char32_t c);
    const Glyph& glyph(int pixelSize, int outline, char32_t c);

    std::future<std::optional<FontFile>> looking_;
    FontFile file_;
    bool usable_ = false;
    bool ttfInit_ = false;
    bool fontconfig_ = false;
    // One face for every size: each face opened holds its own tables and caches (a CJK font's are
    // megabytes). Glyphs are kept here, so switching sizes costs nothing once they are drawn.
    TTF_Font* face_ = nullptr;
    int faceSize_ = 0, faceOutline_ = 0;
    std::map<std::pair<int, char32_t>, gl::GlyphBox> boxes_;
    std::map<std::tuple<int, int, char32_t>, Glyph> glyphs_;
};

}  // namespace eng::sdl
