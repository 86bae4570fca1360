// [Backend][Text] the font the window finds (a CJK one, or one error line naming the package to
// install) and the text it draws.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "eng/log.h"
#include "ttf_fonts.h"

namespace {

using eng::gl::parseMarkup;

TEST(Fonts, FindsAFontWithChineseCharacters) {
    auto f = eng::sdl::findFont();
    ASSERT_TRUE(f) << "fontconfig knows no font at all";
    EXPECT_TRUE(f->cjk) << f->path << " has no Chinese; install " << eng::sdl::kCjkFontPackage;

    eng::sdl::TtfFonts fonts;
    ASSERT_TRUE(fonts.open());
    auto one = fonts.render(parseMarkup("开始"), eng::Color::black(), 32, 0, eng::TextAlign::MiddleCenter);
    auto two =
        fonts.render(parseMarkup("开始开始"), eng::Color::black(), 32, 70, eng::TextAlign::MiddleCenter);
    EXPECT_GT(one.width, 50);
    EXPECT_GT(two.height, one.height * 3 / 2);  // wrapped onto two lines
    int ink = 0;
    for (std::size_t i = 3; i < one.rgba.size(); i += 4) ink += one.rgba[i] > 128;
    EXPECT_GT(ink, 100);  // real glyphs, not an empty raster
}

struct Ink {
    int x0, y0, x1, y1;  // the drawn pixels' bounds, [x0, x1) x [y0, y1)
};

Ink inkOf(const eng::gl::Bitmap& b) {
    Ink ink{b.width, b.height, -1, -1};
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            if (b.rgba[(std::size_t(y) * std::size_t(b.width) + std::size_t(x)) * 4 + 3] > 0) {
                ink = {std::min(ink.x0, x), std::min(ink.y0, y), std::max(ink.x1, x + 1),
                       std::max(ink.y1, y + 1)};
            }
    return ink;
}

// What is drawn is what was measured: a line's ink starts at the raster's margin and ends within a
// glyph's side bearing of the measured width, at every pixel size (the tail of an "f", a "J" reaching
// left, a long line whose small roundings would add up).
TEST(Fonts, TheDrawnLineIsAsWideAsItsMeasure) {
    eng::sdl::TtfFonts fonts;
    ASSERT_TRUE(fonts.open());
    const std::string texts[] = {"Off", "Just", "watch the balls roll along the tracks to the output.",
                                 "中文，关卡开始"};
    for (const std::string& text : texts)
        for (int px = 9; px <= 64; px += 5) {
            SCOPED_TRACE(text + " at " + std::to_string(px) + " px");
            const auto runs = parseMarkup(text);
            const float width = fonts.measure(runs, px, 0).x;
            auto bmp = fonts.render(runs, eng::Color::black(), px, 0, eng::TextAlign::MiddleLeft);
            ASSERT_EQ(bmp.width, int(std::ceil(width)) + 4);
            const Ink ink = inkOf(bmp);
            const int left = ink.x0, right = ink.x1;
            EXPECT_GE(left, 2);
            const int bearing = std::max(2, px / 6);  // a glyph's side bearing, at most
            EXPECT_LE(left, 2 + bearing);
            EXPECT_LE(right, 2 + int(std::ceil(width)));
            EXPECT_GE(right, 2 + int(std::ceil(width)) - bearing);
        }
}

// A rim (the labels over the machine) lies evenly round its glyphs.
TEST(Fonts, ARimSurroundsItsGlyphsEvenly) {
    eng::sdl::TtfFonts fonts;
    ASSERT_TRUE(fonts.open());
    constexpr int kRim = 3;
    for (const char* text : {"Out", "Reader", "输入"}) {
        SCOPED_TRACE(text);
        const auto runs = parseMarkup(text);
        const Ink plain = inkOf(fonts.render(runs, eng::Color::white(), 48, 0, eng::TextAlign::MiddleCenter));
        const Ink rim =
            inkOf(fonts.render(runs, eng::Color::white(), 48, 0, eng::TextAlign::MiddleCenter, kRim));
        // The rimmed raster's margin is kRim wider, so its glyphs sit kRim further in.
        EXPECT_NEAR(rim.x0, plain.x0, 1);
        EXPECT_NEAR(rim.y0, plain.y0, 1);
        EXPECT_NEAR(rim.x1, plain.x1 + 2 * kRim, 1);
        EXPECT_NEAR(rim.y1, plain.y1 + 2 * kRim, 1);
    }
}

// Without a CJK font the game says once what to install, and still draws what it can: with a Latin
// font, Latin labels; with no font at all, nothing.
TEST(Fonts, WithoutAChineseFontOneErrorLineNamesThePackage) {
    struct Case {
        const char* what;
        std::string fontDir;  // the only fonts fontconfig may see
        bool usable;
    };
    const Case cases[] = {{"no font at all", "", false},
                          {"only a Latin font", "/usr/share/fonts/truetype/dejavu", true}};
    const char* old = std::getenv("FONTCONFIG_FILE");
    std::string saved = old ? old : "";
    for (const auto& c : cases) {
        if (!c.fontDir.empty() && !std::filesystem::exists(c.fontDir)) continue;  // fonts-dejavu is optional
        auto dir = std::filesystem::temp_directory_path() / "rb_fonts_only";
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "fonts.conf") << "<?xml version=\"1.0\"?><fontconfig>"
                                          << (c.fontDir.empty() ? "" : "<dir>" + c.fontDir + "</dir>")
                                          << "<cachedir>" << dir.string() << "</cachedir></fontconfig>";
        setenv("FONTCONFIG_FILE", (dir / "fonts.conf").c_str(), 1);
        FcFini();  // forget the configuration loaded before

        eng::LogCapture log;
        {
            eng::sdl::TtfFonts fonts;
            EXPECT_EQ(fonts.open(), c.usable) << c.what;
            auto latin =
                fonts.render(parseMarkup("Start"), eng::Color::black(), 32, 0, eng::TextAlign::MiddleCenter);
            EXPECT_EQ(!latin.rgba.empty(), c.usable) << c.what;
        }
        int errors = 0;
        for (auto& l : log.lines()) errors += l.level == eng::LogLevel::Error;
        EXPECT_EQ(errors, 1) << c.what;
        EXPECT_TRUE(log.containsSubstring(std::string("install the package ") + eng::sdl::kCjkFontPackage))
            << c.what;
    }
    if (old)
        setenv("FONTCONFIG_FILE", saved.c_str(), 1);
    else
        unsetenv("FONTCONFIG_FILE");
    FcFini();
}

}  // namespace

namespace {

// Sizes and rims asked for in any order draw alike: a font switched from size to size keeps nothing of
// the last one (a fresh one drawing the same text is the reference).
TEST(Fonts, EverySizeAndRimDrawsTheSameWhateverWasDrawnBefore) {
    const struct { int px, outline; } looks[] = {{16, 0}, {40, 3}, {23, 0}, {16, 2}, {64, 0}, {23, 1}};
    const auto runs = parseMarkup("Rolling 中文 <color=#FF0000>bits</color> gf");
    auto draw = [&](eng::sdl::TtfFonts& f, int px, int outline) {
        return f.render(runs, eng::Color::black(), px, 0, eng::TextAlign::MiddleCenter, outline,
                        eng::Color::white());
    };
    eng::sdl::TtfFonts mixed;
    ASSERT_TRUE(mixed.open());
    for (int round = 0; round < 2; ++round)
        for (const auto& l : looks) {
            eng::sdl::TtfFonts fresh;
            ASSERT_TRUE(fresh.open());
            auto want = draw(fresh, l.px, l.outline);
            auto got = draw(mixed, l.px, l.outline);
            SCOPED_TRACE(std::to_string(l.px) + " px, rim " + std::to_string(l.outline));
            EXPECT_EQ(got.width, want.width);
            EXPECT_EQ(got.height, want.height);
            EXPECT_TRUE(got.rgba == want.rgba);
            EXPECT_EQ(mixed.lineSkip(l.px), fresh.lineSkip(l.px));
            EXPECT_EQ(mixed.measure(runs, l.px, 0).x, fresh.measure(runs, l.px, 0).x);
        }
}

}  // namespace
