// [Levels][GuideText][TipsBtu] The guide panels shown one second apart and closed by Start; the tip button
// that shows and hides its tip, hidden again by any input, and closed when another tip of the level opens.
#include <gtest/gtest.h>

#include "level_fixture.h"
#include "levels/GuideText.h"
#include "levels/SoloLogicUI.h"
#include "progress/Mission.h"
#include "shell/Manager.h"

namespace {

constexpr std::string_view kTable =
    "Guide0]先选颜色\nGuide1]再点开始\nGuide2]跑完真值表\nTipsAnd]两个都是白球才出白球\nTipsTable]真值表\n";

class GuideTextTest : public leveltest::LevelTest {
protected:
    rb::GuideText* guide = nullptr;
    std::vector<eng::GameObject*> panels;
    double opened = 0;
    void open(bool withTexts = true) {
        panels.clear();
        // Taken before the scene is made. The engine clock runs on when a test opens several
        // scenes, so until() can only count from this mark, not from zero.
        opened = engine.time();
        scene([&, withTexts](eng::Scene& s) {
            // With false, no table is published here, but a table from elsewhere is not withdrawn
            // either: the caller has to clear MatManager::Tex itself.
            if (withTexts) leveltest::publishTexts(s, kTable);
            auto& c = leveltest::canvas(s);
            auto& g = leveltest::rect(c, "Guide", {0, 0}, {1200, 600});
            guide = &g.addComponent<rb::GuideText>();
            for (int i = 0; i < 3; ++i) {
                auto& p = leveltest::rect(g, "Panel" + std::to_string(i), {0, 200.0f - 200 * i}, {1000, 150});
                leveltest::label(p, "editor text");
                panels.push_back(&p);
            }
            // Comes after the loop so that all three panels and their labels exist when the set-up
            // looks for them.
            g.editorSetupAll();
        });
    }
    // Reads each panel's own active flag, in the order of creation, so element 0 is the panel due
    // first.
    std::vector<bool> shown() const {
        std::vector<bool> v;
        for (auto* p : panels) v.push_back(p->activeSelf());
        return v;
    }
    // Runs until the given time since the level opened.
    void until(double t) {
        while (engine.time() - opened + 1e-6 < t) frame();
    }
};

TEST_F(GuideTextTest, PanelsAppearOneSecondApartWithTheirTexts) {
    open();
    frame();
    ASSERT_EQ(guide->texts.size(), 3u);
    EXPECT_EQ(guide->texts[0]->text, "先选颜色");
    EXPECT_EQ(guide->texts[2]->text, "跑完真值表");
    // The fixture leaves the panels as they were created and never hides them, so these three
    // false values are the guide's own work.
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
    // The checks stand 0.05 s either side of each full second. until() stops at the first frame
    // that reaches its time and may overshoot by less than one frame, so a check exactly on the
    // second would depend on rounding.
    until(0.95);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
    until(1.05);
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
    until(2.05);
    EXPECT_EQ(shown(), (std::vector<bool>{true, true, false}));
    until(3.05);
    EXPECT_EQ(shown(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(guide->index, 3);
    until(6);
    EXPECT_EQ(guide->index, 3);  // nothing more was scheduled
}

TEST_F(GuideTextTest, StartClosesTheGuideAndCancelsWhatIsStillToCome) {
    struct Case {
        double pressAt;
        std::vector<bool> before;
    };
    // At 2.5 s the panels due at 1 s and 2 s are up and the third is pending; at 0.5 s all three
    // are pending. Each case opens a level of its own.
    for (const Case& c : {Case{2.5, {true, true, false}}, Case{0.5, {false, false, false}}}) {
        SCOPED_TRACE(c.pressAt);
        open();
        until(c.pressAt);
        EXPECT_EQ(shown(), c.before);
        log.clear();
        rb::SoloLogicUI::StartEvent.raise();
        // StartEvent is static and shared by both passes. A guide from the first pass that still
        // listened would make this two in the second.
        EXPECT_EQ(log.count("GuideText close."), 1);
        // Runs well past 3 s, when the last panel was due, so a panel that was still scheduled
        // would show up in the next check.
        until(5);
        EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
    }
}

TEST_F(GuideTextTest, WithoutATextTableTheLabelsKeepTheirText) {
    // Tex is static and may still point at the table of an earlier test, so it is cleared before
    // the level opens.
    rb::MatManager::Tex = nullptr;
    open(false);
    frame();
    EXPECT_EQ(guide->texts[1]->text, "editor text");
}

TEST_F(GuideTextTest, LeavingTheLevelDetachesTheGuide) {
    scene([&](eng::Scene& s) {
        leveltest::publishTexts(s, kTable);
        // The mission must be published before frame(), in which the guide attaches to its
        // ClearEvents.
        rb::Manager::Mis = &s.createObject("Boot").addComponent<rb::Mission>();
        auto& g = s.createObject("Guide");
        guide = &g.addComponent<rb::GuideText>();
        panels = {&g.createChild("P0"), &g.createChild("P1"), &g.createChild("P2")};
        g.editorSetupAll();
    });
    frame();
    EXPECT_EQ(rb::Manager::Mis->ClearEvents.count(), 1u);
    rb::Manager::Mis->ClearEvents.raise();
    // The count falls from 1 to 0 within the raise, so ClearEvents keeps no handler for a level
    // that has been left.
    EXPECT_EQ(rb::Manager::Mis->ClearEvents.count(), 0u);
    log.clear();
    // Start logs the close line for an attached guide, as the test above shows; zero lines
    // therefore mean that the guide has left StartEvent as well.
    rb::SoloLogicUI::StartEvent.raise();
    EXPECT_EQ(log.count("GuideText close."), 0);
}

class TipsBtuTest : public leveltest::LevelTest {
protected:
    rb::TipsBtu* tip = nullptr;
    rb::TipsBtu* other = nullptr;  // a second tip of the same level, its bubble where the first one's is
    void SetUp() override {
        scene([&](eng::Scene& s) {
            leveltest::publishTexts(s, kTable);
            auto& c = leveltest::canvas(s);
            tip = &makeTip(c, "TipBtn", {700, 400}, "TipsAnd");
            other = &makeTip(c, "TipBtn2", {500, 400}, "TipsTable");
        });
        frame();
    }
    static rb::TipsBtu& makeTip(eng::GameObject& canvas, const std::string& name, eng::Vec2 at,
                                const std::string& key) {
        auto& b = leveltest::button(canvas, name, at).gameObject();  // child 0: its label
        const eng::Vec2 bubble = eng::Vec2(0, 400) - at;             // the same spot for every tip
        auto& plane = leveltest::tile(b, "Plane", bubble);
        plane.gameObject().setActive(false);  // as the editor leaves it
        auto& text = leveltest::rect(b, "Text", bubble).addComponent<eng::Text>();
        text.gameObject().setActive(false);
        auto& t = b.addComponent<rb::TipsBtu>();
        t.strKey = key;
        b.editorSetupAll();
        return t;
    }
};

TEST_F(TipsBtuTest, TheTipStartsHiddenWithItsTextReady) {
    ASSERT_TRUE(tip->text && tip->plane && tip->button);
    EXPECT_EQ(tip->plane->gameObject().name(), "Plane");
    // The button's own label is also a Text and comes first among the children, so the name check
    // shows that the tip did not take that one.
    EXPECT_EQ(tip->text->gameObject().name(), "Text");
    EXPECT_EQ(tip->text->text, "两个都是白球才出白球");
    // SetUp left both objects inactive. Now they are active with their components disabled: the
    // tip is hidden and shown through enabled(), and activeSelf() tells nothing about it.
    EXPECT_TRUE(tip->text->gameObject().activeSelf());
    EXPECT_TRUE(tip->plane->gameObject().activeSelf());
    EXPECT_FALSE(tip->text->enabled());
    EXPECT_FALSE(tip->plane->enabled());
    EXPECT_FALSE(tip->IsShown());
}

TEST_F(TipsBtuTest, PressesToggleTheTipAndAnInputHidesIt) {
    ASSERT_TRUE(press(tip->button));
    EXPECT_TRUE(tip->text->enabled() && tip->plane->enabled());
    EXPECT_EQ(log.count("TipBtn (TipsBtu)Tips."), 1);
    ASSERT_TRUE(press(tip->button));
    // With the "or" inside EXPECT_FALSE, both parts have to be off; one left on fails the check.
    EXPECT_FALSE(tip->text->enabled() || tip->plane->enabled());

    rb::SoloLogicUI::InputEvent.raise(true, false);  // hidden: stays hidden
    EXPECT_FALSE(tip->IsShown());
    ASSERT_TRUE(press(tip->button));
    // Now the tip is up and the same input hides it. Together with the raise above on a hidden
    // tip, this shows that an input hides and does not toggle.
    rb::SoloLogicUI::InputEvent.raise(true, false);
    EXPECT_FALSE(tip->text->enabled() || tip->plane->enabled());
}

// The tips share one bubble, so at most one is open: opening one closes the other, and a press on the
// open one closes it, whatever was pressed before.
TEST_F(TipsBtuTest, OpeningOneTipClosesTheOther) {
    struct Case {
        const char* presses;  // '1' the first tip, '2' the second
        bool first, second;   // shown afterwards
    };
    const Case cases[] = {
        {"12", false, true},  {"21", true, false},  {"122", false, false},
        {"121", true, false}, {"112", false, true}, {"1212", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.presses);
        log.clear();
        for (const char* p = c.presses; *p; ++p) {
            rb::TipsBtu* t = *p == '1' ? tip : other;
            ASSERT_TRUE(press(t->button));
            EXPECT_FALSE(tip->IsShown() && other->IsShown());
        }
        EXPECT_EQ(tip->IsShown(), c.first);
        EXPECT_EQ(tip->plane->enabled(), c.first);
        EXPECT_EQ(other->IsShown(), c.second);
        EXPECT_EQ(other->plane->enabled(), c.second);
        EXPECT_EQ(other->text->text, "真值表");
        // Every press is logged by the tip pressed; closing the other one is silent.
        EXPECT_EQ(log.count("TipBtn (TipsBtu)Tips.") + log.count("TipBtn2 (TipsBtu)Tips."),
                  int(std::string_view(c.presses).size()));
        rb::SoloLogicUI::InputEvent.raise(false, false);  // an input closes whichever is open
        EXPECT_FALSE(tip->IsShown() || other->IsShown());
    }
}

}  // namespace
