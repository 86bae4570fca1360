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
    float x = 0;       // offset within its line
};

struct TextLine {
    std::vector<LinePiece> pieces;
    float width = 0;
};

// Lines of the runs, each no wider than wrapWidth (<= 0: break only at '\n'); `advance` gives a code
// point's width. Spaces at the end of a wrapped line are dropped.
std::vector<TextLine> layoutText(const std::vector<TextRun>& runs, float wrapWidth,
                                 const std::function<float(char32_t)>& advance);

bool isCjk(char32_t c);

}  // namespace eng::gl
