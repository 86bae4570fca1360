// [Text] trim's three kinds of white space, and the "name = value" walk the settings files share.
#include "eng/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks trimming and the walk over "name = value" lines with tables that set each input beside
// its expected result. The walk tests flatten every line handed to the callback into a short
// string, so one list comparison covers line numbers, names, values and lines without '='. A last
// test checks that the callback's answer decides whether the walk goes on, and that the walk's own
// result tells the caller if it reached the end.
TEST(Text, TrimTakesOffItsKindOfBlankOnly) {
    struct Case {
        std::string_view in;
        eng::Blank blank;
        std::string_view want;
    };
    // The same wide spaces are kept under Ascii and removed under Unicode. The last row holds
    // incomplete UTF-8 sequences, which must stay untouched at both ends.
    const Case cases[] = {
        {" \t x y \r", eng::Blank::Line, "x y"},
        {"\v x \f", eng::Blank::Line, "\v x \f"},  // a line's blanks are spaces, tabs and '\r' only
        {"\v x \f\n", eng::Blank::Ascii, "x"},
        {"   ", eng::Blank::Ascii, ""},
        {"", eng::Blank::Line, ""},
        {"\xE3\x80\x80 x\xC2\xA0", eng::Blank::Ascii, "\xE3\x80\x80 x\xC2\xA0"},
        {"\xE3\x80\x80 \xE5\x80\xBC\xC2\xA0\t", eng::Blank::Unicode,
         "\xE5\x80\xBC"},                                             // ideographic, no-break
        {"\xC2 x \xE3\x80", eng::Blank::Unicode, "\xC2 x \xE3\x80"},  // cut sequences are no space
    };
    for (const Case& c : cases)
        EXPECT_EQ(eng::trim(c.in, c.blank), c.want) << "\"" << c.in << "\" " << int(c.blank);
}

// Each line handed on, as "number:name=value", or "number!text" for a line without '='.
std::vector<std::string> walk(std::string_view text, std::string_view marks) {
    std::vector<std::string> out;
    eng::forEachNameValue(text, marks, [&](const eng::NameValueLine& l) {
        // The separator keeps two cases apart: " = " gives "1:=", with an empty name and value,
        // while a line without '=' gives '!' and its text.
        out.push_back(std::to_string(l.number) + (l.hasEquals
                                                      ? ":" + std::string(l.name) + "=" + std::string(l.value)
                                                      : "!" + std::string(l.text)));
        // True asks for the next line, so the walk covers the whole text.
        return true;
    });
    return out;
}

TEST(Text, NameValueLinesSkipBlanksAndCommentsAndTrim) {
    struct Case {
        const char* what;
        std::string_view text;
        std::string_view marks;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"byte-order mark",
         "\xEF\xBB\xBF"
         "a = 1\n",
         "#",
         {"1:a=1"}},
        {"a mark later is kept",
         "a=1\n\xEF\xBB\xBF"
         "b=2",
         "#",
         {"1:a=1",
          "2:\xEF\xBB\xBF"
          "b=2"}},
        {"comments", "# x = 1\n  ; y = 2\nz = 3", "#;", {"3:z=3"}},
        {"only the given marks", "# x = 1\n; y = 2", "#", {"2:; y=2"}},
        {"blank lines", "\n \t\r\n\na=1\n\n", "#", {"4:a=1"}},
        {"no '='", "just words\na=1", "#", {"1!just words", "2:a=1"}},
        {"trims", "  name \t=  some value \r\n", "#", {"1:name=some value"}},
        {"the first '=' splits", "a = b = c", "#", {"1:a=b = c"}},
        {"empty name and value", " = \n", "#", {"1:="}},
        {"windows line ends", "a=1\r\nb=2\r\n", "#", {"1:a=1", "2:b=2"}},
        {"empty text", "", "#", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(walk(c.text, c.marks), c.want) << c.what;
}

TEST(Text, NameValueWalkStopsWhenAsked) {
    std::vector<std::size_t> seen;
    const bool whole = eng::forEachNameValue("a=1\nb=2\nc=3", "#", [&](const eng::NameValueLine& l) {
        seen.push_back(l.number);
        return l.name != "b";
    });
    EXPECT_FALSE(whole);
    EXPECT_EQ(seen, (std::vector<std::size_t>{1, 2}));
    EXPECT_TRUE(eng::forEachNameValue("a=1", "#", [](const eng::NameValueLine&) { return true; }));
}

}  // namespace
