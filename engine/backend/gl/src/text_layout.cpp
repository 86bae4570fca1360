/*
 * Turns marked-up UTF-8 into measured lines ready to draw. parseMarkup cuts the text into runs of
 * one colour; layoutText decodes those runs to code points, measures each through the caller's
 * callback, chooses the line breaks and encodes the result back into pieces. A piece names its run
 * by index, so the runs must be kept as they were to find its colour. Breaking works on glyph
 * ranges first, and the pieces are built from the settled ranges afterwards.
 */
#include "eng/backend/gl/text_layout.h"

#include <algorithm>
#include <cctype>

namespace eng::gl {

// Bad input does not fail: each byte that starts no valid sequence becomes U+FFFD and decoding
// resumes at the next byte. A three-byte character cut after two bytes at the end of the text
// gives two of them.
std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits give the length, and 0 marks a stray continuation byte or an
        // impossible lead. C3 A9 has length 2: C3 leaves 3, then (3 << 6) | 0x29 is U+00E9.
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = len > 0 && i + std::size_t(len) <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            auto cb = static_cast<unsigned char>(s[i + std::size_t(k)]);
            if ((cb >> 6) != 2) ok = false;
            c = (c << 6) | (cb & 0x3F);
        }
        // Surrogate halves and values past U+10FFFF are not characters, even when their bytes are
        // well formed.
        if (ok && (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(c);
        i += std::size_t(len);
    }
    return out;
}

// Does no checking of its own and relies on code points such as decodeUtf8 gives. U+20AC takes the
// three-byte branch and becomes E2 82 AC.
std::string encodeUtf8(std::u32string_view s) {
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

namespace {

// Takes the digits after the '#', six or eight of them; without the last pair alpha stays 255.
// "FF8000" gives 1, 128/255, 0 and alpha 1.
std::optional<Color> parseHexColor(std::string_view hex) {
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    unsigned v[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        unsigned byte = 0;
        for (std::size_t k = 0; k < 2; ++k) {
            char ch = char(std::tolower(static_cast<unsigned char>(hex[i + k])));
            int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : -1;
            if (d < 0) return std::nullopt;
            byte = byte * 16 + unsigned(d);
        }
        v[i / 2] = byte;
    }
    return Color{float(v[0]) / 255, float(v[1]) / 255, float(v[2]) / 255, float(v[3]) / 255};
}

}  // namespace

// Colours nest through a stack, and one left open lasts to the end of the text. A tag with a bad
// colour, or a closing tag with nothing open, stays in the text as written.
std::vector<TextRun> parseMarkup(std::string_view text) {
    std::vector<TextRun> runs;
    std::vector<Color> stack;
    std::string cur;
    // Must run before the stack changes, because the run takes the colour on top at that moment.
    // Empty text makes no run.
    auto flush = [&] {
        if (cur.empty()) return;
        TextRun r{std::move(cur), std::nullopt};
        if (!stack.empty()) r.color = stack.back();
        runs.push_back(std::move(r));
        cur.clear();
    };
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, 8, "<color=#") == 0) {
            auto close = text.find('>', i);
            if (close != std::string_view::npos) {
                if (auto c = parseHexColor(text.substr(i + 8, close - i - 8))) {
                    flush();
                    stack.push_back(*c);
                    i = close + 1;
                    continue;
                }
            }
        } else if (text.compare(i, 8, "</color>") == 0 && !stack.empty()) {
            flush();
            stack.pop_back();
            i += 8;
            continue;
        }
        cur += text[i++];
    }
    flush();
    return runs;
}

bool isCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

namespace {

// Characters that must stay with what comes before them.
bool noLineStart(char32_t c) {
    static const std::u32string closing = U"，。！？、；：）》」』】〕〉”’…—～,.!?;:)]}%";
    return closing.find(c) != std::u32string::npos;
}

// Characters that must stay with what follows them.
bool noLineEnd(char32_t c) {
    static const std::u32string opening = U"（《「『【〔〈“‘([{";
    return opening.find(c) != std::u32string::npos;
}

struct Glyph {
    char32_t c;
    std::size_t run;
    GlyphBox box;
};

// The extent of a line's glyphs as drawn, built up glyph by glyph.
struct Extent {
    float pen = 0;    // from the first pen position
    float left = 0;   // ink left of the first pen position (<= 0)
    float right = 0;  // the rightmost ink or pen position

    // The pen counts towards the right edge even without ink, so spaces widen a line. A first
    // glyph with ink from -2 to 9 and advance 8 gives a width of 11 with the pen at 8.
    void add(const GlyphBox& b, bool ink) {
        if (ink) {
            left = std::min(left, pen + b.inkLeft);
            right = std::max(right, pen + b.inkRight);
        }
        pen += b.advance;
        right = std::max(right, pen);
    }
    float width() const { return right - left; }
};

bool hasInk(char32_t c) {
    return c != U' ' && c != U'\n';
}

}  // namespace

std::vector<TextLine> layoutText(const std::vector<TextRun>& runs, float wrapWidth,
                                 const std::function<float(char32_t)>& advance) {
    // Takes the ink to fill the advance exactly, so nothing overhangs.
    return layoutText(runs, wrapWidth, [&](char32_t c) {
        float a = advance(c);
        return GlyphBox{a, 0, a};
    });
}

// A wrapWidth of 0 or less breaks at '\n' alone. Empty text still gives one empty line.
std::vector<TextLine> layoutText(const std::vector<TextRun>& runs, float wrapWidth,
                                 const std::function<GlyphBox(char32_t)>& box) {
    std::vector<Glyph> glyphs;
    for (std::size_t r = 0; r < runs.size(); ++r)
        for (char32_t c : decodeUtf8(runs[r].text))
            glyphs.push_back({c, r, c == U'\n' ? GlyphBox{} : box(c)});

    // Split into lines of glyph ranges [begin, end).
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    std::size_t start = 0;
    while (start <= glyphs.size()) {
        Extent extent;
        std::size_t i = start, lastBreak = std::string::npos;
        bool hard = false;
        for (; i < glyphs.size(); ++i) {
            const Glyph& g = glyphs[i];
            if (g.c == U'\n') {
                hard = true;
                break;
            }
            // May the line break before glyph i?
            if (i > start) {
                char32_t prev = glyphs[i - 1].c;
                // A line may break after a space or on either side of a CJK character, but not
                // just before a space, which stays at the end of its line.
                bool opportunity = prev == U' ' || ((isCjk(prev) || isCjk(g.c)) && g.c != U' ');
                if (noLineStart(g.c) || noLineEnd(prev)) opportunity = false;
                if (opportunity) lastBreak = i;
            }
            Extent with = extent;
            with.add(g.box, hasInk(g.c));
            if (wrapWidth > 0 && g.c != U' ' && with.width() > wrapWidth && i > start) {
                if (lastBreak == std::string::npos || lastBreak <= start) lastBreak = i;  // break the word
                break;
            }
            extent = with;
        }
        if (hard || i >= glyphs.size()) {
            ranges.emplace_back(start, i);
            if (i >= glyphs.size()) break;
            start = i + 1;
            if (start == glyphs.size()) {  // a final '\n' ends with an empty line
                ranges.emplace_back(start, start);
                break;
            }
            continue;
        }
        // The break may lie before glyph i; the glyphs between are measured again on the next
        // line.
        ranges.emplace_back(start, lastBreak);
        start = lastBreak;
        while (start < glyphs.size() && glyphs[start].c == U' ') ++start;  // the break's spaces
        if (start >= glyphs.size()) break;
    }

    std::vector<TextLine> lines;
    for (auto [b, e] : ranges) {
        // Wrapped lines drop their trailing spaces.
        while (e > b && glyphs[e - 1].c == U' ' && wrapWidth > 0) --e;
        // Measured afresh, as the range may have lost glyphs to the break and the trimming.
        Extent extent;
        for (std::size_t i = b; i < e; ++i) extent.add(glyphs[i].box, hasInk(glyphs[i].c));
        // Ink reaching left of the first pen position moves the whole line right by as much.
        const float lead = -extent.left;
        TextLine line;
        std::u32string piece;
        std::size_t run = b < e ? glyphs[b].run : 0;
        float x = lead, pieceX = lead;
        for (std::size_t i = b; i < e; ++i) {
            // A change of run closes the piece; x is already this glyph's pen position, where the
            // next piece starts.
            if (glyphs[i].run != run && !piece.empty()) {
                line.pieces.push_back({run, encodeUtf8(piece), pieceX});
                piece.clear();
                pieceX = x;
            }
            run = glyphs[i].run;
            piece += glyphs[i].c;
            x += glyphs[i].box.advance;
        }
        if (!piece.empty()) line.pieces.push_back({run, encodeUtf8(piece), pieceX});
        line.width = extent.width();
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace eng::gl
