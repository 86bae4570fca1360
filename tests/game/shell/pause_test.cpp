// [Pause] slow motion on the P key.
#include "shell/Pause.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

// Queues P key events and reads the engine's time scale after each press. A test calls open first,
// which builds the scene and runs the frame that applies the starting scale.
class PauseTest : public rbtest::EngineTest {
protected:
    void open(bool time01f) {
        scene([time01f](eng::Scene& s) {
            s.createObject("Pause").addComponent<rb::Pause>().time01f = time01f;
        });
        frame();  // start
    }
    void pressP() {
        engine.queueKey(eng::Key::P, true);
        frame();
        // The release gets a frame of its own, so the next pressP is a new key press.
        engine.queueKey(eng::Key::P, false);
        frame();
    }
};

TEST_F(PauseTest, PressingPTwiceReturnsToFullSpeed) {
    open(false);
    EXPECT_FLOAT_EQ(engine.timeScale(), 1.0f);
    pressP();
    EXPECT_FLOAT_EQ(engine.timeScale(), 0.1f);
    pressP();
    EXPECT_FLOAT_EQ(engine.timeScale(), 1.0f);
}

TEST_F(PauseTest, StartingInSlowMotionTheFirstPressReturnsToFullSpeed) {
    open(true);
    EXPECT_FLOAT_EQ(engine.timeScale(), 0.1f);
    pressP();
    EXPECT_FLOAT_EQ(engine.timeScale(), 1.0f);
}

TEST_F(PauseTest, AnyOtherScaleGoesToSlowMotionFirst) {
    open(false);
    // 0.5 is neither toggle value, so the press must choose 0.1 over 1.0.
    engine.setTimeScale(0.5f);
    pressP();
    EXPECT_FLOAT_EQ(engine.timeScale(), 0.1f);
}

}  // namespace
