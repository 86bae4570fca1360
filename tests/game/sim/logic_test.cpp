// [Logic] the truth function over its whole table, and its two error lines.
#include <gtest/gtest.h>

#include "eng/log.h"
#include "sim/Common.h"

namespace {

using rb::Common;
using rb::Logic;

// Tests the gate function that maps two inputs and a kind to one output, along with what it logs.
// The kinds' numbers are pinned first, because the truth table then uses them as column indexes
// and casts them back to Logic.
TEST(LogicTest, KindsKeepTheirStoredNumbers) {
    static_assert(sizeof(Logic) == 4);
    const std::pair<Logic, int> kinds[] = {{Logic::NOT, 0}, {Logic::AND, 1}, {Logic::NAND, 2}, {Logic::OR, 3},
                                           {Logic::NOR, 4}, {Logic::XOR, 5}, {Logic::XNOR, 6}};
    for (auto [kind, number] : kinds) EXPECT_EQ(static_cast<int>(kind), number);
}

TEST(LogicTest, TwoInputTableMatchesEveryGate) {
    struct Row {
        bool a, b;
        // Column k belongs to the kind numbered k. For a true and b false, column 2 (NAND) is true
        // and column 4 (NOR) is false.
        bool expected[7];  // NOT AND NAND OR NOR XOR XNOR
    };
    const Row table[] = {
        {false, false, {false, false, true, false, true, false, true}},
        {false, true, {false, false, true, true, false, true, false}},
        {true, false, {true, false, true, true, false, true, false}},
        {true, true, {true, true, false, true, false, false, true}},
    };
    for (const Row& row : table) {
        for (int k = 0; k < 7; ++k) {
            // A fresh capture per call keeps the line count to that one evaluation.
            eng::LogCapture log;
            EXPECT_EQ(Common::LogicSetToDo(row.a, row.b, static_cast<Logic>(k)), row.expected[k])
                << "a=" << row.a << " b=" << row.b << " kind=" << k;
            // Only NOT complains; the real gates evaluate silently.
            EXPECT_EQ(log.lines().size(), k == 0 ? 1u : 0u) << "kind=" << k;
        }
    }
}

TEST(LogicTest, NotIsRefusedWithAnErrorAndPassesInputAThrough) {
    eng::LogCapture log;
    // b is the opposite of a in both calls, so returning b or computing a real inversion of a
    // would fail.
    EXPECT_FALSE(Common::LogicSetToDo(false, true, Logic::NOT));
    EXPECT_TRUE(Common::LogicSetToDo(true, false, Logic::NOT));
    ASSERT_EQ(log.lines().size(), 2u);
    for (auto& line : log.lines()) {
        EXPECT_EQ(line.level, eng::LogLevel::Error);
        EXPECT_EQ(line.text, "这里不做单个输入的非门");
    }
}

TEST(LogicTest, NumbersOutsideTheKindsGiveFalseWithAnEmptyError) {
    // 7 is the first number past XNOR. Both inputs are true, so passing an input through would not
    // give the expected false.
    for (int number : {7, -1, 1000}) {
        eng::LogCapture log;
        EXPECT_FALSE(Common::LogicSetToDo(true, true, static_cast<Logic>(number))) << number;
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, eng::LogLevel::Error);
        EXPECT_EQ(log.lines()[0].text, "");
    }
}

}  // namespace
