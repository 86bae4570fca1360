// [Scenes][TipsBtu] The levels with two tips, as the build list makes them, played through the tip buttons
// the way a new player meets them (the guide already up): both tips' bubbles are in one place, so at most
// one tip is open at a time; opening the other swaps them, and pressing the open one closes it.
#include <gtest/gtest.h>

#include <string>

#include "build_list.h"
#include "eng/engine.h"
#include "eng/game_object.h"
#include "eng/resources.h"
#include "eng/ui/ui.h"
#include "levels/GuideText.h"
#include "levels/SoloLogicUI.h"
#include "test_support.h"
#include "ui_press.h"

namespace {

class TipsScene : public rbtest::EngineTest, public ::testing::WithParamInterface<int> {
protected:
    std::string oldRoot;
    void SetUp() override {
        rb::SoloLogicUI::InputEvent.clear();
        oldRoot = eng::Resources::root();
        eng::Resources::setRoot(RB_ASSETS);
        engine.setBuildList(rb::buildList());
    }
    void TearDown() override { eng::Resources::setRoot(oldRoot); }
};

TEST_P(TipsScene, OneTipOpenAtATime) {
    ASSERT_TRUE(engine.openScene(rb::levelScene(GetParam())));
    frame();
    const auto tips = engine.findAll<rb::TipsBtu>();
    ASSERT_EQ(tips.size(), 2u);
    ASSERT_TRUE(tips[0]->plane && tips[1]->plane);
    EXPECT_EQ(tips[0]->plane->rectTransform()->screenRect(), tips[1]->plane->rectTransform()->screenRect());
    EXPECT_NE(tips[0]->text->text, tips[1]->text->text);
    for (int i = 0; i < 210; ++i) frame();  // 3.5 s: the guide is up

    auto shown = [&] { return std::string{tips[0]->IsShown() ? '1' : '-', tips[1]->IsShown() ? '1' : '-'}; };
    struct Step {
        int tip;
        const char* after;
    };
    for (const Step& s :
         {Step{0, "1-"}, Step{1, "-1"}, Step{0, "1-"}, Step{0, "--"}, Step{1, "-1"}, Step{1, "--"}}) {
        ASSERT_TRUE(rbtest::tapAndFrame(engine, tips[std::size_t(s.tip)]->button.get(), dt));
        EXPECT_EQ(shown(), s.after) << "after a press on tip " << s.tip;
    }
}

// Levels 0 and 1 (gate levels) and 9 (the adder).
INSTANTIATE_TEST_SUITE_P(Levels, TipsScene, ::testing::Values(0, 1, 9),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return "Level" + std::to_string(p.param);
                         });

}  // namespace
