/*
 * Trims white space from string views and walks text made of name=value lines. forEachNameValue
 * cuts the text at newlines, trims each piece, skips blanks and comments, and hands the rest to a
 * callback that can stop the walk. Trimming only narrows the view, so a trimmed result points into
 * the caller's buffer and must not outlive it.
 */
#include "eng/text.h"

#include <cstdint>

namespace eng {

namespace {

bool lineBlank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

bool asciiBlank(unsigned char c) {
    return c == ' ' || (c >= 0x09 && c <= 0x0D);
}

// The length of the white-space character at the front of s (UTF-8), or 0.
std::size_t unicodeSpaceAt(std::string_view s) {
    if (s.empty()) return 0;
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char c = b(0);
    if (asciiBlank(c)) return 1;
    if (c == 0xC2 && s.size() >= 2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;
    if (s.size() >= 3) {
        // Decoded as a three-byte sequence before the marker bits are checked below. E3 80 80
        // gives 0x3000, the ideographic space.
        std::uint32_t cp = ((c & 0x0Fu) << 12) | ((b(1) & 0x3Fu) << 6) | (b(2) & 0x3Fu);
        if ((c & 0xF0) == 0xE0 && (b(1) & 0xC0) == 0x80 && (b(2) & 0xC0) == 0x80 &&
            (cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
             cp == 0x205F || cp == 0x3000))
            return 3;
    }
    return 0;
}

// The same at the back: the length of the white-space character that ends s, or 0.
std::size_t unicodeSpaceBefore(std::string_view s) {
    for (std::size_t n = 1; n <= 3 && n <= s.size(); ++n) {
        // The match must fill the whole tail: for a space followed by two letters the length is 1,
        // not 3, so nothing is cut.
        if (unicodeSpaceAt(s.substr(s.size() - n)) == n) return n;
    }
    return 0;
}

}  // namespace

std::string_view trim(std::string_view s, Blank blank) {
    if (blank == Blank::Unicode) {
        for (std::size_t n; (n = unicodeSpaceAt(s)) > 0;) s.remove_prefix(n);
        for (std::size_t n; (n = unicodeSpaceBefore(s)) > 0;) s.remove_suffix(n);
        return s;
    }
    auto isBlank = blank == Blank::Line ? lineBlank : asciiBlank;
    while (!s.empty() && isBlank(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && isBlank(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool forEachNameValue(std::string_view text, std::string_view commentMarks,
                      const std::function<bool(const NameValueLine&)>& each) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::size_t number = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        NameValueLine line;
        line.text = trim(text.substr(pos, end - pos));
        // Counted before the skip below, so blank and comment lines keep their numbers.
        line.number = ++number;
        pos = end + 1;
        if (line.text.empty() || commentMarks.find(line.text.front()) != std::string_view::npos) continue;
        // Only the first equals sign splits: "a = b=c" gives the name "a" and the value "b=c".
        if (std::size_t eq = line.text.find('='); eq != std::string_view::npos) {
            line.hasEquals = true;
            line.name = trim(line.text.substr(0, eq));
            line.value = trim(line.text.substr(eq + 1));
        }
        if (!each(line)) return false;
    }
    return true;
}

}  // namespace eng
