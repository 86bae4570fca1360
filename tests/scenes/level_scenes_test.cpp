// [Scenes][Levels] The level scenes as the build list makes them, opened on their own: they open without
// a warning, the controller is wired to the machine (its tracks, its input points and slots), one-input
// levels hide B, and every row of every table is one the machine can produce and no row repeats.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "build_list.h"
#include "eng/engine.h"
#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/resources.h"
#include "eng/ui/widgets.h"
#include "level_events.h"
#include "levels/ControlSolo.h"
#include "levels/SoloLogicUI.h"
#include "levels/SoloScore.h"
#include "levels/SoloScoreBit.h"
#include "sim/Ball.h"
#include "sim/ControlGame.h"
#include "sim/GetScoreBit.h"
#include "sim/TrakeMove.h"
#include "test_support.h"

namespace {

// What one level's scene must show. The outputs count fixes the kind of controller expected and
// the width of a table row: A, B, then that many result bits.
struct LevelCase {
    const char* name;
    int level;
    int inputs;
    int outputs;
    int tables;  // 0: free play
    // Gives the result bits in slot order, as many as outputs; the one-input levels ignore the
    // second argument.
    std::function<std::vector<bool>(bool, bool)> truth;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
// instead of the struct's raw bytes.
void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << c.name;
}

// The two half adder entries share one truth function and differ in tables: level 7 has none, so
// its test ends before the row checks.
const LevelCase kLevels[] = {
    {"Lesson", 0, 1, 1, 2, [](bool a, bool) { return std::vector<bool>{a}; }},
    {"AND", 1, 2, 1, 2, [](bool a, bool b) { return std::vector<bool>{a && b}; }},
    {"OR", 2, 2, 1, 2, [](bool a, bool b) { return std::vector<bool>{a || b}; }},
    {"NOT", 3, 1, 1, 2, [](bool a, bool) { return std::vector<bool>{!a}; }},
    {"NAND", 4, 2, 1, 2, [](bool a, bool b) { return std::vector<bool>{!(a && b)}; }},
    {"XOR", 5, 2, 1, 2, [](bool a, bool b) { return std::vector<bool>{a != b}; }},
    {"HalfFree", 7, 2, 2, 0,
     [](bool a, bool b) {
         return std::vector<bool>{a != b, a && b};
     }},
    {"Half", 8, 2, 2, 2,
     [](bool a, bool b) {
         return std::vector<bool>{a != b, a && b};
     }},
};

class LevelScene : public rbtest::EngineTest, public ::testing::WithParamInterface<LevelCase> {
protected:
    // Built with the fixture, before the scene opens, so the lines logged during opening can be
    // checked.
    eng::LogCapture log;
    std::string oldRoot;

    void SetUp() override {
        rbtest::clearLevelEvents();
        // The asset root outlives the test's engine, so the old one is kept here and put back in
        // TearDown.
        oldRoot = eng::Resources::root();
        eng::Resources::setRoot(RB_ASSETS);
        engine.setBuildList(rb::buildList());
    }
    void TearDown() override {
        eng::Resources::setRoot(oldRoot);
        rbtest::clearLevelEvents();
    }
};

TEST_P(LevelScene, OpensWiredToItsMachineWithTablesItCanProduce) {
    const LevelCase& c = GetParam();
    ASSERT_TRUE(engine.openScene(rb::levelScene(c.level)));
    frames(2);
    const std::string scene = engine.activeScene().name();
    EXPECT_TRUE(log.contains(scene + "<color=#00CC00> open scene.</color>"));
    // A single line at any level but Info fails the test, and its text is shown.
    for (const auto& l : log.lines()) EXPECT_EQ(l.level, eng::LogLevel::Info) << l.text;

    auto controllers = engine.findAll<rb::ControlSolo>();
    ASSERT_EQ(controllers.size(), 1u);
    rb::ControlSolo& ctl = *controllers[0];
    // Balls lie at the machine's inputs, each inside its own input track's entry.
    ASSERT_EQ(ctl.points.size(), std::size_t(c.inputs));
    for (int i = 0; i < c.inputs; ++i)
        EXPECT_EQ(ctl.points[std::size_t(i)], ctl.trakeMoves[std::size_t(i)]->inPoint);
    // No start has been pressed, so the balls counted here are the ones laid by the opening
    // itself, one per input.
    EXPECT_EQ(engine.findAll<rb::Ball>().size(), std::size_t(c.inputs));
    EXPECT_TRUE(ctl.ballA);
    EXPECT_EQ(bool(ctl.ballB), c.inputs == 2);
    ASSERT_TRUE(ctl.bits);
    // The controller's type must agree with the case: two outputs need a ControlSoloTwo with two
    // different slots, one output must not have it.
    if (auto* two = dynamic_cast<rb::ControlSoloTwo*>(&ctl)) {
        EXPECT_EQ(c.outputs, 2);
        ASSERT_TRUE(two->bits2);
        EXPECT_NE(two->bits2, ctl.bits);
    } else {
        EXPECT_EQ(c.outputs, 1);
    }
    // Null for any other controller, which skips the block. The lesson's extra reading head must
    // not be the result slot itself.
    if (auto* lesson = dynamic_cast<rb::LessonOne*>(&ctl)) {
        EXPECT_TRUE(lesson->inBit && lesson->line01 && lesson->line02 && lesson->outLight &&
                    lesson->pointLight && lesson->outBallPoint);
        EXPECT_NE(lesson->inBit, ctl.bits);
    }

    auto panels = engine.findAll<rb::SoloLogicUI>();
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0]->B_Btu->gameObject().activeInHierarchy(), c.inputs == 2);

    auto scores = engine.findAll<rb::SoloScore>();
    // Free play must have no score object at all; the return below then keeps scores[0] from being
    // read on an empty list.
    ASSERT_EQ(scores.size(), c.tables > 0 ? 1u : 0u);
    if (c.tables == 0) return;
    const rb::SoloScore& score = *scores[0];
    const std::vector<eng::Ref<rb::SoloScoreBit>>* tables[] = {&score.setBit0, &score.setBit1, &score.setBit2,
                                                               &score.setBit3};
    int count = 0;
    for (const auto* t : tables) {
        if (t->empty()) continue;
        ++count;
        // Made anew for each table, so a row may appear in two tables but not twice in one.
        std::set<rb::Row> seen;
        for (const auto& row : *t) {
            const rb::Row& r = row->setResult;
            ASSERT_EQ(r.size(), std::size_t(2 + c.outputs));
            EXPECT_TRUE(seen.insert(r).second) << "a row repeats in table " << count;
            // The truth function ignores B here, so a row with B set would pass the check below
            // and also count as different from its twin without B.
            if (c.inputs == 1) {
                EXPECT_FALSE(r[1]) << "a one-input machine has no B";
            }
            // For the half adder with A=1 and B=0, truth gives {1, 0}, so the row must read {1, 0,
            // 1, 0}.
            const std::vector<bool> out = c.truth(r[0], r[1]);
            for (int k = 0; k < c.outputs; ++k)
                EXPECT_EQ(r[std::size_t(2 + k)], out[std::size_t(k)])
                    << "table " << count << ": no run gives this row";
        }
    }
    EXPECT_EQ(count, c.tables);
    // The first table is on show, the others hidden until their turn.
    for (const auto& row : score.setBit0) EXPECT_TRUE(row->gameObject().activeInHierarchy());
    for (const auto& row : score.setBit1) EXPECT_FALSE(row->gameObject().activeInHierarchy());
}

// GoogleTest accepts only letters, digits and underscores in these names, and no two alike, so new
// entries in kLevels must keep to that.
std::string levelName(const ::testing::TestParamInfo<LevelCase>& info) {
    return info.param.name;
}
INSTANTIATE_TEST_SUITE_P(Levels, LevelScene, ::testing::ValuesIn(kLevels), levelName);

}  // namespace
