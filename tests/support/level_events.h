#pragma once
// The level events are static: every scene's listeners stay on them until cleared, so a test that
// opens scenes clears them before and after, and no part of an earlier test's scene is called.
#include "adder/ControlFull.h"
#include "levels/ControlSolo.h"
#include "levels/SoloLogicUI.h"
#include "levels/SoloScore.h"
#include "sim_events.h"

namespace rbtest {

inline void clearLevelEvents() {
    clearSimEvents();
    rb::ControlSolo::ScoreAction.clear();
    rb::SoloLogicUI::InputEvent.clear();
    rb::SoloLogicUI::ResetEvent.clear();
    rb::SoloLogicUI::StartEvent.clear();
    rb::SoloLogicUI::ResetScene.clear();
    rb::SoloScore::SceneEnd.clear();
    rb::SoloScore::resultSend.clear();
    rb::ControlFull::LotActionOnce.clear();
    rb::ControlFull::StepActionAll.clear();
    rb::ControlFull::StepPause.clear();
    rb::ControlFull::StepPlaying.clear();
    rb::ControlFull::InputActionA.clear();
    rb::ControlFull::InputActionB.clear();
    rb::ControlFull::ScoreAction.clear();
}

}  // namespace rbtest
