// [Scene][Transform] hierarchy lookups, transforms, the log's mark-up helpers.
#include "eng/engine.h"
#include "eng/game_object.h"
#include "eng/log.h"
#include "test_support.h"

namespace {

// An empty marker that gives the typed lookups something to find, with no behaviour to affect the
// result.
class Tagged : public eng::Component {
    RB_COMPONENT(Tagged)
};

TEST(Transform, WorldPositionFollowsParentsAndEulerAnglesStayAsSet) {
    eng::Engine engine;
    eng::GameObject* child = nullptr;
    engine.openScene("Fixture", [&](eng::Scene& s) {
        auto& root = s.createObject("root");
        root.transform().setLocalPosition({10, 0, 0});
        root.transform().setLocalEulerAngles({0, 90, 0});
        child = &root.createChild("child");
        child->transform().setLocalPosition({0, 0, 1});
    });
    // The root's 90 degree turn about y carries the child's local (0, 0, 1) to (1, 0, 0), and
    // adding the root's x of 10 gives 11. The tolerance absorbs the rotation's rounding.
    eng::Vec3 p = child->transform().position();
    EXPECT_NEAR(p.x, 11.0f, 1e-5f);
    EXPECT_NEAR(p.z, 0.0f, 1e-5f);
    child->transform().setPosition({0, 5, 0});
    EXPECT_NEAR(child->transform().position().y, 5.0f, 1e-5f);
    // 370 must come back as 370, not 10, so the comparison is exact: angles derived again from a
    // rotation would fail it.
    child->transform().setLocalEulerAngles({1, 370, -5});
    EXPECT_EQ(child->transform().localEulerAngles(), eng::Vec3(1, 370, -5));
}

TEST(Scene, LookupsFollowChildOrder) {
    eng::Engine engine;
    engine.openScene("Fixture", [&](eng::Scene& s) {
        auto& root = s.createObject("root");
        root.createChild("a").addComponent<Tagged>();
        auto& b = root.createChild("b");
        b.createChild("deep").addComponent<Tagged>();
    });
    auto* root = engine.activeScene().find("root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->child(1)->name(), "b");
    EXPECT_EQ(root->child(1)->siblingIndex(), 1);
    EXPECT_NE(engine.activeScene().find("root/b/deep"), nullptr);
    EXPECT_EQ(root->getComponentsInChildren<Tagged>().size(), 2u);
    auto* deep = engine.activeScene().find("root/b/deep");
    // The search upwards begins at the object itself, so "deep" finds its own component.
    EXPECT_EQ(deep->getComponentInParent<Tagged>(), deep->getComponent<Tagged>());
    // Neither "b" nor the root above it carries Tagged; the one below on "deep" must not count.
    EXPECT_EQ(root->child(1)->getComponentInParent<Tagged>(), nullptr);
}

TEST(Log, MarkupIsKeptInLinesAndCanBeRenderedOrStripped) {
    eng::LogCapture log;
    eng::Log::info("<color=#00AAFF>Save done.</color>");
    EXPECT_TRUE(log.contains("<color=#00AAFF>Save done.</color>"));
    // Only the tags go: the space before the closing tag and the one after it both stay, hence two
    // spaces.
    EXPECT_EQ(eng::Log::stripMarkup("a <color=#FFAA00>Result </color> 1"), "a Result  1");
    EXPECT_EQ(eng::Log::toAnsi("<color=#FF0000>x</color>"), "\x1b[38;2;255;0;0mx\x1b[0m");
    // A lone "<" that opens no tag is ordinary text and must survive.
    EXPECT_EQ(eng::Log::stripMarkup("a < b"), "a < b");
}

}  // namespace
