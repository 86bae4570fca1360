// [Scenes][Catalogue] The build list made from the level catalogue: boot and the main menu first, then
// each row's scene at the row's index under the row's name, "Null" last; and each level scene is built
// for its own number by a builder of the row's kind. (The rows' numbering is checked where the
// catalogue is compiled; their name keys by the shipped table test in tests/game/present.)
#include <gtest/gtest.h>

#include <string>

#include "adder/ControlFull.h"
#include "build_list.h"
#include "eng/engine.h"
#include "eng/resources.h"
#include "levels/BinaryAnimShow.h"
#include "levels/ControlSolo.h"
#include "menus/SceneSytem.h"
#include "test_support.h"

namespace {

TEST(LevelCatalogue, TheBuildListIsBootMenuOneSceneARowThenNull) {
    const auto list = rb::buildList();
    ASSERT_EQ(list.size(), std::size_t(rb::kNullScene) + 1);
    EXPECT_EQ(list[rb::kBootScene].name, "Boot");
    EXPECT_EQ(list[rb::kMainMenuScene].name, "MainMenu");
    for (const rb::LevelRow& row : rb::kLevels) {
        EXPECT_EQ(list[std::size_t(row.scene)].name, row.sceneName) << "level " << row.level;
        EXPECT_TRUE(list[std::size_t(row.scene)].build) << "level " << row.level;
        EXPECT_EQ(rb::levelScene(row.level), row.scene);
    }
    EXPECT_EQ(list.back().name, rb::kNullSceneName);
}

class CatalogueScenes : public rbtest::EngineTest {
protected:
    std::string oldRoot;
    void SetUp() override {
        oldRoot = eng::Resources::root();
        eng::Resources::setRoot(RB_ASSETS);
        engine.setBuildList(rb::buildList());
    }
    void TearDown() override { eng::Resources::setRoot(oldRoot); }
};

TEST_F(CatalogueScenes, EachLevelSceneIsBuiltForItsNumberAndItsKind) {
    for (const rb::LevelRow& row : rb::kLevels) {
        SCOPED_TRACE(std::string(row.sceneName));
        ASSERT_TRUE(engine.openScene(row.scene));
        auto systems = engine.findAll<rb::SceneSytem>(true);
        ASSERT_EQ(systems.size(), 1u);
        EXPECT_EQ(systems[0]->setSceneNumber, row.level);
        EXPECT_EQ(systems[0]->closeJump, row.level == rb::kLevelCount - 1);
        EXPECT_EQ(engine.findAll<rb::ControlSolo>(true).size(), row.kind == rb::LevelKind::Gate ? 1u : 0u);
        EXPECT_EQ(engine.findAll<rb::BinaryAnimShow>(true).size(),
                  row.kind == rb::LevelKind::Binary ? 1u : 0u);
        EXPECT_EQ(engine.findAll<rb::ControlFull>(true).size(), row.kind == rb::LevelKind::Adder ? 1u : 0u);
    }
}

}  // namespace
