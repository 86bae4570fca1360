// [Backend][Text] colour mark-up, UTF-8 and line breaking of Chinese and Latin labels.
#include "eng/backend/gl/text_layout.h"

#include <gtest/gtest.h>

namespace {

using eng::gl::layoutText;
using eng::gl::parseMarkup;
using eng::gl::TextRun;

// Every character 10 wide, so widths are counts.
std::vector<std::string> lines(const std::string& text, float width) {
    std::vector<std::string> out;
    for (auto& l : layoutText({{text, std::nullopt}}, width, [](char32_t) { return 10.0f; })) {
        std::string s;
        for (auto& p : l.pieces) s += p.text;
        out.push_back(s);
    }
    return out;
}

TEST(TextLayout, BreaksChineseAnywhereButNeverBeforeClosingPunctuation) {
    struct Case {
        const char* what;
        std::string text;
        float width;
        std::vector<std::string> want;
    };
    const std::vector<Case> cases = {
        {"fits", "开始游戏", 100, {"开始游戏"}},
        {"between any two characters", "欢迎来到滚动的比特", 40, {"欢迎来到", "滚动的比", "特"}},
        {"a comma never starts a line", "白球是一，黑球是零", 40, {"白球是", "一，黑球", "是零"}},
        {"brackets stay with their words", "游戏（关卡）", 30, {"游戏", "（关", "卡）"}},
        {"Latin breaks at spaces", "press the start button", 110, {"press the", "start", "button"}},
        {"a word longer than the line breaks inside", "abcdefghij", 40, {"abcd", "efgh", "ij"}},
        {"mixed", "与门 AND 的真值表", 50, {"与门", "AND 的", "真值表"}},
        {"hard breaks", "一\n\n二", 100, {"一", "", "二"}},
        {"no wrapping", "一二三四五六", 0, {"一二三四五六"}},
        {"empty", "", 50, {""}},
    };
    for (const auto& c : cases) EXPECT_EQ(lines(c.text, c.width), c.want) << c.what;
}

TEST(TextLayout, ColourMarkupSplitsRunsAndKeepsPositions) {
    auto runs = parseMarkup("A<color=#FF0000>红<color=#00FF0080>绿</color></color>B <color=#zz>x</color>");
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].text, "A");
    EXPECT_FALSE(runs[0].color);
    EXPECT_EQ(runs[1].text, "红");
    EXPECT_EQ(*runs[1].color, (eng::Color{1, 0, 0, 1}));
    EXPECT_EQ(runs[2].text, "绿");
    EXPECT_NEAR(runs[2].color->a, 128 / 255.0f, 1e-6f);
    // A malformed tag is text, and so is a closing tag with nothing open.
    EXPECT_EQ(runs[3].text, "B <color=#zz>x</color>");

    auto laid = layoutText(runs, 0, [](char32_t) { return 10.0f; });
    ASSERT_EQ(laid.size(), 1u);
    ASSERT_EQ(laid[0].pieces.size(), 4u);
    EXPECT_EQ(laid[0].pieces[2].x, 20.0f);
    EXPECT_EQ(laid[0].pieces[2].run, 2u);
}

// Lines are as wide as they are drawn: a glyph's ink reaching past its advance (an "f" at the end) or
// left of the pen (a "J" at the start) counts, in the width, in wrapping and in where the pieces start.
TEST(TextLayout, InkReachingOutsideTheAdvancesCountsInWidthAndWrapping) {
    auto box = [](char32_t c) {
        if (c == U'f') return eng::gl::GlyphBox{10, 1, 13};  // 3 past its advance
        if (c == U'J') return eng::gl::GlyphBox{10, -2, 9};  // 2 left of the pen
        if (c == U' ') return eng::gl::GlyphBox{10, 0, 0};
        return eng::gl::GlyphBox{10, 0, 10};
    };
    struct Case {
        const char* what;
        std::string text;
        float wrap;
        std::vector<float> widths;
        float firstX;  // where the first line's pen starts
    };
    const Case cases[] = {
        {"advances only", "ab", 0, {20}, 0},
        {"a tail at the end", "of", 0, {23}, 0},
        {"a tail inside the line is covered by what follows", "fa", 0, {20}, 0},
        {"a J at the start moves the line right", "Ja", 0, {22}, 2},
        {"both", "Jf", 0, {25}, 2},
        {"the tail does not fit: the word goes down", "ab of", 45, {20, 23}, 0},
        {"it fits", "ab of", 53, {53}, 0},
    };
    for (const auto& c : cases) {
        auto laid = layoutText({{c.text, std::nullopt}}, c.wrap, box);
        std::vector<float> widths;
        for (const auto& l : laid) widths.push_back(l.width);
        EXPECT_EQ(widths, c.widths) << c.what;
        ASSERT_FALSE(laid.empty());
        ASSERT_FALSE(laid[0].pieces.empty());
        EXPECT_EQ(laid[0].pieces[0].x, c.firstX) << c.what;
    }
}

TEST(TextLayout, BrokenUtf8BecomesReplacementCharacters) {
    using eng::gl::decodeUtf8;
    EXPECT_EQ(decodeUtf8("a\xE4\xB8\xADz"), U"a中z");
    EXPECT_EQ(decodeUtf8("\xE4\xB8"), U"\uFFFD\uFFFD");            // cut short
    EXPECT_EQ(decodeUtf8("\xC0"), U"\uFFFD");                      // a lead byte alone
    EXPECT_EQ(decodeUtf8("\xED\xA0\x80"), U"\uFFFD\uFFFD\uFFFD");  // a surrogate
    EXPECT_EQ(eng::gl::encodeUtf8(U"中a\U0001F600"), "中a\xF0\x9F\x98\x80");
}

}  // namespace
