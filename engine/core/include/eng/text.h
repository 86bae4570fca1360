#pragma once
// Helpers for the plain-text files people edit by hand: white space trimmed off, and "name = value"
// lines walked one at a time.
#include <cstddef>
#include <functional>
#include <string_view>

namespace eng {

// What trim takes off the ends.
enum class Blank {
    Line,     // spaces, tabs and the '\r' an editor may leave before a line's end
    Ascii,    // the C locale's white space: also '\n', '\v' and '\f'
    Unicode,  // that, and the Unicode spaces (no-break, ideographic, ...) a Chinese input method types
};

std::string_view trim(std::string_view s, Blank blank = Blank::Line);

// One line of a "name = value" text that is neither blank nor a comment.
struct NameValueLine {
    std::size_t number = 0;  // from 1
    std::string_view text;   // the whole line, trimmed
    bool hasEquals = false;  // false: no '=' on the line; name and value are empty
    std::string_view name;   // before the first '=', trimmed
    std::string_view value;  // after it, trimmed
};

// Walks the lines of a "name = value" text: a byte-order mark at its start is no part of line 1, lines
// are trimmed (Blank::Line), blank ones and those starting with one of commentMarks are skipped; every
// other goes to `each`, which returns false to stop there. False when `each` stopped the walk.
bool forEachNameValue(std::string_view text, std::string_view commentMarks,
                      const std::function<bool(const NameValueLine&)>& each);

}  // namespace eng
