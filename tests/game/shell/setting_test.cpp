// [Setting] the run speed and its clamps.
#include "shell/Setting.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

// Checks that a run speed stays within 1 to 4 both when it is set and when it is read, and what
// the reset stores.
class SettingTest : public rbtest::EngineTest {
protected:
    rb::Setting* setting = nullptr;
    void SetUp() override {
        scene([&](eng::Scene& s) { setting = &s.createObject("Registry").addComponent<rb::Setting>(); });
    }
};

TEST_F(SettingTest, SetSpeedClampsToOneToFour) {
    const std::pair<int, int> cases[] = {{0, 1}, {-3, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 4}, {9, 4}};
    for (auto [given, stored] : cases) {
        setting->SetSpeed(given);
        EXPECT_EQ(setting->speed, stored) << "SetSpeed(" << given << ")";
        EXPECT_EQ(setting->GetSpeed(), stored);
    }
}

TEST_F(SettingTest, GetSpeedRepairsAStoredValueOutOfRange) {
    const std::pair<int, int> cases[] = {{0, 1}, {-5, 1}, {7, 4}, {5, 4}, {3, 3}};
    for (auto [inScene, read] : cases) {
        // Written straight to the field, past the clamp in SetSpeed. A stored 7 must read as 4,
        // and the field itself must then hold 4.
        setting->speed = inScene;
        EXPECT_EQ(setting->GetSpeed(), read) << "stored " << inScene;
        EXPECT_EQ(setting->speed, read) << "the repaired value is kept";
    }
}

TEST_F(SettingTest, ResetThePassStoresTwoAndStartUpChangesNothing) {
    // 4 differs from the reset value 2, so a StartUp that touched the speed would show.
    setting->speed = 4;
    setting->StartUp();
    EXPECT_EQ(setting->speed, 4);
    setting->ResetTHePass();
    EXPECT_EQ(setting->GetSpeed(), 2);
}

}  // namespace
