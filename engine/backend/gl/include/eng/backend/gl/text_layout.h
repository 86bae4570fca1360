#pragma once
// Laying out a label: colour mark-up, line breaks, alignment. Pure text work; the font is reached
// only through a measuring function, so tests need no font.
//
// Mark-up: "<color=#RRGGBB>" or "<color=#RRGGBBAA>" ... "</color>", nested; anything else is text.
// Wrapping: at spaces, and between any two CJK characters, except that closing punctuation
// ("，。！？、" ...) never starts a line and opening punctuation ("（《「" ...) never ends one; a word
// wider than the line is broken where it must. '\n' always breaks.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "eng/math.h"

namespace eng::gl {

struct TextRun {
    std::string text;  // UTF-8
    std::optional<Color> color;
};

std::vector<TextRun> parseMarkup(std::string_view text);

// Code points of UTF-8 text; invalid bytes become U+FFFD.
std::u32string decodeUtf8(std::string_view s);
std::string encodeUtf8(std::u32string_view s);

struct LinePiece {
    std::size_t run;
    std::string text;  // UTF-8
    float x = 0;       // where its pen starts within its line
};

struct TextLine {
    std::vector<LinePiece> pieces;
    // What the line covers as drawn: from the leftmost ink (a glyph reaching left of the line's first
    // pen position moves the pieces right) to the last pen position or the rightmost ink, whichever
    // lies further.
    float width = 0;
};

// A code point as drawn: how far it moves the pen, and the span its ink covers from the pen (a glyph
// may reach out on either side, like the tail of an "f" or a "J").
struct GlyphBox {
    float advance = 0;
    float inkLeft = 0, inkRight = 0;
};

// Lines of the runs, each no wider than wrapWidth as drawn (<= 0: break only at '\n'); `box` gives a
// code point's advance and ink. Spaces at the end of a wrapped line are dropped.
std::vector<TextLine> layoutText(const std::vector<TextRun>& runs, float wrapWidth,
                                 const std::function<GlyphBox(char32_t)>& box);
// The same for glyphs whose ink stays within their advance.
std::vector<TextLine> layoutText(const std::vector<TextRun>& runs, float wrapWidth,
                                 const std::function<float(char32_t)>& advance);

bool isCjk(char32_t c);

}  // namespace eng::gl
