#pragma once
// A finger's tap on a button through the real hit test, for fixtures that drive scenes by their buttons.
#include <gtest/gtest.h>

#include <string>

#include "eng/engine.h"
#include "eng/ui/ui.h"

namespace rbtest {

// Queues a tap at the button's centre; fails when the tap would not reach it. The caller runs the frame.
inline ::testing::AssertionResult queueTap(eng::Engine& engine, eng::Button* b) {
    if (!b) return ::testing::AssertionFailure() << "no button";
    std::string why = eng::UISystem::whyNotPressable(*b);
    if (!why.empty()) return ::testing::AssertionFailure() << b->displayString() << " not pressable: " << why;
    eng::Vec2 at = eng::UISystem::screenCenter(*b);
    engine.queuePointer({eng::PointerEvent::Kind::Down, at, 0, 0});
    engine.queuePointer({eng::PointerEvent::Kind::Up, at, 0, 0});
    return ::testing::AssertionSuccess();
}

// A tap at the button's centre, then one frame; fails (and runs no frame) when the tap would not reach it.
inline ::testing::AssertionResult tapAndFrame(eng::Engine& engine, eng::Button* b, float dt) {
    auto r = queueTap(engine, b);
    if (r) engine.frame(dt);
    return r;
}

}  // namespace rbtest
