// [LogicII][TriggerBox][LogicBox] the compact gate boxes.
#include <string>
#include <vector>

#include "eng/render.h"
#include "sim/BallProperty.h"
#include "sim/LogicBox.h"
#include "sim/LogicII.h"
#include "sim/TriggerBox.h"
#include "sim_fixture.h"

namespace {

using eng::Vec3;
using rb::Logic;
using simtest::pos;

class GateBox : public simtest::SimTest {};

TEST_F(GateBox, LogicIIMakesOneBallPerPairAndPaintsItsLinesByInput) {
    struct Case {
        bool isOR;
        bool firstIsA;
        bool first, second;
        bool out;
        std::vector<bool> lines;  // line 0, 1, 2 after the output
    };
    const Case cases[] = {
        {true, true, true, false, true, {true, false, true}},      // OR: A white, then B black
        {false, false, true, false, false, {false, false, true}},  // AND: B white, then A black
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.isOR ? "OR" : "AND");
        rb::prefabs::LogicIIBox box;
        open([&](eng::GameObject& m) { box = rb::prefabs::makeLogicII(m, {.isOR = c.isOR}); });
        Vec3 firstAt = c.firstIsA ? box.inAAt : box.inBAt, secondAt = c.firstIsA ? box.inBAt : box.inAAt;
        lay(c.first, firstAt);
        frames(2);  // a ball made inside a volume enters it at the next detection
        EXPECT_EQ(balls().size(), 1u);
        lay(c.second, secondAt);
        frames(2);
        auto all = balls();
        ASSERT_EQ(all.size(), 3u);
        EXPECT_EQ(all.back()->GetBool(), c.out);
        EXPECT_EQ(pos(*all.back()), pos(*box.box->pointOut));
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(box.box->lines[i]->material, c.lines[i] ? pal().lineWhite : pal().lineBlack)
                << "line " << i;
        EXPECT_EQ(box.box->outBall->material, c.out ? pal().ballWhite : pal().ballBlack);
        EXPECT_FALSE(box.box->a || box.box->b || box.box->outValue);  // ready for the next pair
    }
}

TEST_F(GateBox, TriggerBoxPairsItsBallsAndSetsTheStandingOutputBall) {
    rb::prefabs::TriggerBoxParts parts;
    open([&](eng::GameObject& m) { parts = rb::prefabs::makeTriggerBox(m, {.logicSet = Logic::XOR}); });
    std::vector<bool> seen;
    for (bool v : {true, true, false, true}) {
        lay(v, {0, 0, 0});
        frames(2);
        seen.push_back(parts.outBall->GetBool());
    }
    // Outputs after the second (1 xor 1) and fourth (0 xor 1); unchanged after the first and third.
    EXPECT_EQ(seen, (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(parts.outBall->meshRend->material, pal().ballWhite);
    EXPECT_EQ(log.count("0 In ball is True"), 1);
    EXPECT_EQ(log.count("1 In ball is True"), 2);
    EXPECT_EQ(log.count("0 In ball is False"), 1);
    EXPECT_EQ(log.count("Out ball is False"), 1);
    EXPECT_EQ(log.count("Out ball is True"), 1);
}

TEST_F(GateBox, TriggerBoxInNotModeInvertsEveryBall) {
    rb::prefabs::TriggerBoxParts parts;
    open([&](eng::GameObject& m) { parts = rb::prefabs::makeTriggerBox(m, {.logicSet = Logic::NOT}); });
    lay(true, {0, 0, 0});
    frames(2);
    EXPECT_FALSE(parts.outBall->GetBool());
    EXPECT_TRUE(log.contains("NOT in ballTrue"));
    lay(false, {0, 0, 0});
    frames(2);
    EXPECT_TRUE(parts.outBall->GetBool());
    EXPECT_EQ(parts.box->x, 0);
}

TEST_F(GateBox, LogicBoxExportsItsOutputBallBeforeReturning) {
    rb::LogicBox *notBox = nullptr, *nandBox = nullptr, *bare = nullptr;
    open([&](eng::GameObject& m) {
        notBox = &rb::prefabs::makeLogicBox(m, "Not", Logic::NOT, {0, 0, 0});
        nandBox = &rb::prefabs::makeLogicBox(m, "Nand", Logic::NAND, {4, 0, 0});
        bare = &m.createChild("Bare").addComponent<rb::LogicBox>();
    });
    auto& white = lay(true, {10, 0, 0});
    auto& white2 = lay(true, {12, 0, 0});
    std::vector<std::pair<rb::IBall*, bool>> exported;
    auto keep = [&](rb::IBall& b) { exported.emplace_back(&b, b.GetBool()); };

    notBox->ImportStart(white, keep);
    nandBox->ImportStart(white, white2, keep);
    ASSERT_EQ(exported.size(), 2u);
    EXPECT_EQ(exported[0].first, notBox->exA.get());
    EXPECT_FALSE(exported[0].second);
    EXPECT_EQ(exported[1].first, nandBox->exA.get());
    EXPECT_FALSE(exported[1].second);

    // The wrong kind for the call: an error, and the call still completes.
    log.clear();
    nandBox->ImportStart(white, keep);
    notBox->ImportStart(white, white2, keep);
    EXPECT_EQ(exported.size(), 4u);
    EXPECT_EQ(log.count(eng::LogLevel::Error, "Logic 盒子设置错误"), 2);
    EXPECT_TRUE(log.contains("这里不做单个输入的非门"));
    EXPECT_TRUE(exported[3].second);  // NOT in the truth function passes A through

    // A box without an output ball says so instead of exporting nothing silently.
    log.clear();
    bare->ImportStart(white, white2, keep);
    EXPECT_EQ(exported.size(), 4u);
    EXPECT_TRUE(log.containsSubstring("the output ball is not set"));
}

}  // namespace
