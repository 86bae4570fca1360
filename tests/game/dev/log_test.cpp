// [Dev][Log] How the overlays show a log line: colour tags kept for the renderer, one line, cut to length
// with the tags still closed, warnings and errors in their colours; and what the log keeps.
#include <gtest/gtest.h>

#include "dev/DevLog.h"

namespace {

using eng::LogLevel;

TEST(DevLog, ALineIsShownOnOneRowWithItsColourTagsBalanced) {
    struct Case {
        LogLevel level;
        const char* text;
        std::size_t chars;
        const char* shown;
    };
    const Case cases[] = {
        {LogLevel::Info, "Ball0", 72, "Ball0"},
        {LogLevel::Info, "<color=#44AA44>UI sound </color>2", 72, "<color=#44AA44>UI sound </color>2"},
        {LogLevel::Info, "<color=#0088AAFF>alpha</color>", 72, "<color=#0088AAFF>alpha</color>"},
        {LogLevel::Info, "ManagerAds 未完成初始化错误\ninit refused", 72,
         "ManagerAds 未完成初始化错误 | init refused"},
        // Cut inside a coloured run: the run is closed, the cut marked.
        {LogLevel::Info, "<color=#44AA44>UI sound </color>2", 4, "<color=#44AA44>UI s…</color>"},
        // Characters, not bytes: a Chinese character counts once.
        {LogLevel::Info, "同意隐私政䇿", 2, "同意…"},
        // A stray closing tag would end the level colour early: dropped.
        {LogLevel::Warning, "oops</color> here", 72, "<color=#FFC845>warning: oops here</color>"},
        {LogLevel::Error, "<color=#FF0000>bad</color>", 72,
         "<color=#FF6060>error: <color=#FF0000>bad</color></color>"},
        // Not a tag: shown as text.
        {LogLevel::Info, "<color=#12>x", 72, "<color=#12>x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(rb::DevLog::display({c.level, c.text}, c.chars), c.shown);
    }
}

TEST(DevLog, KeepsTheLastLinesAndTheProblemsApartWithTheirCounts) {
    rb::DevLog log;
    for (std::size_t i = 0; i < rb::DevLog::kLines + 5; ++i) eng::Log::info("line " + std::to_string(i));
    eng::Log::warning("w");
    eng::Log::error("<color=#FF0000>e</color>");
    EXPECT_EQ(log.size(), rb::DevLog::kLines);
    auto last = log.lines(3);
    ASSERT_EQ(last.size(), 3u);
    EXPECT_EQ(last[0].text, "line " + std::to_string(rb::DevLog::kLines + 4));
    EXPECT_EQ(last[2].text, "<color=#FF0000>e</color>");  // as written: the log keeps its tags
    auto back = log.lines(2, 2);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].text, "line " + std::to_string(rb::DevLog::kLines + 4));
    EXPECT_EQ(log.lines(10, 10000).size(), 0u);
    auto problems = log.problems(10);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].level, LogLevel::Warning);
    EXPECT_EQ(log.errors(), 1);
    EXPECT_EQ(log.warnings(), 1);
}

}  // namespace
