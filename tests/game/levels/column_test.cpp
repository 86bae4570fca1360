// [Levels][Layout] A gate level's right-hand column: the table as tall as its rows, the guide or the card
// below it, everything grown from the top right corner by the text size, and the table folded away only
// while what must show below it does not fit.
#include <gtest/gtest.h>

#include "eng/ui/ui_system.h"
#include "level_fixture.h"
#include "levels/GateColumn.h"
#include "levels/SoloScoreBit.h"

namespace {

class ColumnTest : public leveltest::LevelTest {
protected:
    rb::GateColumn* column = nullptr;
    eng::RectTransform* table = nullptr;
    std::vector<eng::GameObject*> rows, guide;
    eng::GameObject* card = nullptr;

    // Hangs from its top right corner at the canvas's right edge, as the scenes lay the column out.
    static eng::RectTransform& hang(eng::GameObject& go) {
        auto& rt = *go.getComponent<eng::RectTransform>();
        rt.anchorMin = rt.anchorMax = rt.pivot = {1, 1};
        rt.anchorMin.y = rt.anchorMax.y = 0.5f;
        return rt;
    }

    void SetUp() override {
        engine.setScreenSize({1920, 1080});
        scene([&](eng::Scene& s) {
            auto& c = leveltest::canvas(s);
            auto& t = leveltest::tile(c, "Table", {0, 0}).gameObject();
            t.getComponent<eng::RectTransform>()->sizeDelta = {600, 520};
            table = &hang(t);
            for (int i = 0; i < 4; ++i) {
                auto& row = leveltest::rect(t, "Row" + std::to_string(i), {0, 0});
                row.addComponent<rb::SoloScoreBit>();
                rows.push_back(&row);
            }
            column = &c.createChild("Column").addComponent<rb::GateColumn>();
            column->table = table;
            column->tableBase = 128;
            column->rowPitch = 98;
            for (int i = 0; i < 3; ++i) {
                auto& p = leveltest::tile(c, "Guide" + std::to_string(i), {0, 0}, true).gameObject();
                auto& rt = hang(p);
                rt.anchorMin.x = 0.5f;
                guide.push_back(&p);
                column->guide.emplace_back(&rt);
                column->guideHeights.push_back(200);
                column->guideTexts.emplace_back(p.getComponentInChildren<eng::Text>(true));
            }
            card = &leveltest::tile(c, "Card", {0, 0}).gameObject();
            card->getComponent<eng::RectTransform>()->sizeDelta = {556, 300};
            column->card = &hang(*card);
        });
        frame();
    }
    void TearDown() override { eng::UISystem::setTextScale(1); }

    void show(const std::vector<eng::GameObject*>& gos, bool on) {
        for (auto* g : gos) g->setActive(on);
        frame();
    }
    float bottomOf(eng::GameObject& go) { return go.getComponent<eng::RectTransform>()->canvasRect().min.y; }
    float topOf(eng::GameObject& go) { return go.getComponent<eng::RectTransform>()->canvasRect().max.y; }
};

TEST_F(ColumnTest, TheTableIsAsTallAsItsRowsAndTheGuideStandsBelowIt) {
    show({rows[2], rows[3]}, false);
    EXPECT_FLOAT_EQ(table->canvasRect().height(), 128 + 2 * 98);
    EXPECT_FLOAT_EQ(table->canvasRect().max.y, 540 + 516);
    EXPECT_FLOAT_EQ(table->canvasRect().max.x, 1920 - 24);
    EXPECT_LT(topOf(*guide[0]), bottomOf(*rows[0]->parent()));
    // The second table's four rows come after the first Start, with the guide gone.
    show(guide, false);
    show({rows[2], rows[3]}, true);
    EXPECT_FALSE(column->folded());
    EXPECT_FLOAT_EQ(table->canvasRect().height(), 520);
}

TEST_F(ColumnTest, AtTheLargeSizeTheColumnGrowsWholeAndFoldsTheTableOnlyWhileTheGuideCannotFitBelowIt) {
    show({rows[2], rows[3]}, false);
    show({card}, false);
    eng::UISystem::setTextScale(1.25f);
    show(guide, false);
    EXPECT_FALSE(column->folded());
    EXPECT_FLOAT_EQ(table->canvasRect().width(), 600 * 1.25f);
    EXPECT_FLOAT_EQ(table->canvasRect().max.x, 1920 - 24);  // grown from its top right corner
    // Three panels of 250 below a table of 405 are more than 1080.
    show(guide, true);
    EXPECT_TRUE(column->folded());
    EXPECT_FLOAT_EQ(table->canvasRect().width(), 0);
    EXPECT_FLOAT_EQ(topOf(*guide[0]), 540 + 516);  // the guide takes the table's place
    EXPECT_GE(bottomOf(*guide[2]), 0);
    show(guide, false);  // the first Start
    EXPECT_FALSE(column->folded());
    EXPECT_FLOAT_EQ(table->canvasRect().width(), 600 * 1.25f);
    // The card fits below the table: nothing folds.
    show({card}, true);
    EXPECT_FALSE(column->folded());
    EXPECT_LT(topOf(*card), table->canvasRect().min.y);
}

TEST_F(ColumnTest, AWideCanvasDrawsTheGuideLargerAndWiderAtTheRightEdge) {
    auto* text = guide[0]->getComponentInChildren<eng::Text>(true);
    EXPECT_EQ(text->fontSize, 40);
    const float narrow = guide[0]->getComponent<eng::RectTransform>()->canvasRect().width();
    engine.setScreenSize({844, 346});  // a phone lying down, below the banner
    frame();
    EXPECT_EQ(text->fontSize, 46);
    const eng::Rect r = guide[0]->getComponent<eng::RectTransform>()->canvasRect();
    EXPECT_GT(r.width(), narrow);
    EXPECT_FLOAT_EQ(r.max.x, table->canvasRect().max.x);
}

}  // namespace
