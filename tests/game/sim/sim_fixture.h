#pragma once
// Fixture scenes for the machine: a registry publishing GetMaterial and Setting (no boot scene, so the
// audio and scene-flow handles are empty) and a "Machine" root for the parts under test. The frame time
// is 0.125 s, so at speed 1 a ball moves exactly one unit per step.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "eng/engine.h"
#include "eng/game_object.h"
#include "eng/log.h"
#include "prefabs/palette.h"
#include "prefabs/prefabs.h"
#include "shell/MatManager.h"
#include "shell/Setting.h"
#include "sim/Ball.h"
#include "sim/ControlGame.h"
#include "sim/GetMaterial.h"
#include "sim_events.h"
#include "test_support.h"

namespace simtest {

class SimTest : public rbtest::EngineTest {
protected:
    eng::LogCapture log;
    eng::GameObject* machine = nullptr;

    void SetUp() override {
        dt = 0.125f;
        rbtest::clearSimEvents();
    }
    void TearDown() override { rbtest::clearSimEvents(); }

    // Builds the fixture, then runs one frame: every part has started, and a step taken between
    // frames uses the fixture's frame time.
    void open(const std::function<void(eng::GameObject&)>& build = {}) {
        scene([&](eng::Scene& s) {
            rb::prefabs::makeSimRegistry(s);
            auto& m = s.createObject("Machine");
            if (build) build(m);
        });
        machine = engine.activeScene().find("Machine");
        frame();
    }

    rb::Ball& lay(bool value, eng::Vec3 at) {
        return *rb::MatManager::Mat->GetBallObj(value, at).getComponent<rb::Ball>();
    }

    // Frames until pred holds (checked after each frame); false if it never did.
    bool runUntil(const std::function<bool()>& pred, int maxFrames = 400) {
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            frame();
        }
        return pred();
    }

    std::vector<rb::Ball*> balls() { return engine.findAll<rb::Ball>(); }

    // A run reset as the controller raises it.
    void resetRun() {
        rb::ControlGame::ResetPass.raise();
        rb::ControlGame::ResetLot.raise();
        rb::ControlGame::ResetLotForBall.raise();
    }

    const rb::prefabs::Palette& pal() const { return rb::prefabs::palette(); }
};

inline eng::Vec3 pos(const eng::GameObject& go) {
    return go.transform().position();
}
inline eng::Vec3 pos(const eng::Component& c) {
    return c.transform().position();
}

}  // namespace simtest
