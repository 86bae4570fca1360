#pragma once
// The real game in a test: the build list, a fresh data directory per test, presses through the real
// pointer hit test, and save files read and written with the codec. It builds the real scenes, so a
// test using it links the whole game (rb_scenes).
#include <gtest/gtest.h>

#include <string>

#include "build_list.h"
#include "data_dir.h"
#include "eng/ui/ui.h"
#include "ui_press.h"

namespace boottest {

class GameTest : public DataDirTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        engine.setBuildList(rb::buildList());
    }

    // Opens the boot scene and runs its first frame (the start-up sequence and the consent gate).
    void boot() {
        engine.openScene(rb::kBootScene);
        frame();
    }
    // Boots a returning player who accepted before, and waits for the main menu.
    void bootToMenu(std::int32_t current = 0, std::int32_t max = 0) {
        writeSave(saveOf(true, current, max));
        boot();
        frames(3);
    }
    std::string sceneName() { return engine.activeScene().name(); }

    // A tap at the button's centre, then one frame; fails when the tap would not reach it.
    ::testing::AssertionResult press(eng::Button* b) { return rbtest::tapAndFrame(engine, b, dt); }
    template <class R>
    ::testing::AssertionResult press(const R& ref) {
        return press(ref.get());
    }
};

}  // namespace boottest
