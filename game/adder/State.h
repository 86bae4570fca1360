#pragma once
// State: the run state of the adder machine, shared by the step sequencer and the play/pause panel.
// Start orders of the adder's components (eng::Component::executionOrder, lower starts first).
#include <cstdint>
#include <string>

namespace rb {

enum class State : std::int32_t { play = 0, pause = 1, turbo = 2 };

// "play", "pause", "turbo"; the number for anything else.
inline std::string StateName(State s) {
    switch (s) {
        case State::play:
            return "play";
        case State::pause:
            return "pause";
        case State::turbo:
            return "turbo";
    }
    return std::to_string(std::int32_t(s));
}

// The controller's start-up hands the panels' and the sequencer's handler lists over as they stand, so
// the panel holder and the sequencer start before it; its early start-up needs the scene registry.
namespace adderOrder {
inline constexpr int kPanels = -400;      // ControlFullUI: publishes and starts the three panels
inline constexpr int kSequencer = -350;   // StepIndex: subscribes to the controller's run commands
inline constexpr int kController = -300;  // ControlFull
}  // namespace adderOrder

}  // namespace rb
