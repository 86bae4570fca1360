#pragma once
// Helpers for small fixture scenes of the adder's parts (the real level 9 scene is in adder_level.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adder/ControlFull.h"
#include "adder/GetScore.h"
#include "adder/InputButton.h"
#include "adder/InstantiateBall.h"
#include "adder/LotIndex.h"
#include "adder/RunControls.h"
#include "adder/StepIndex.h"
#include "eng/engine.h"
#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/resources.h"
#include "eng/ui/ui.h"
#include "level_events.h"
#include "shell/MatManager.h"
#include "shell/Setting.h"
#include "sim/Ball.h"
#include "sim/ControlGame.h"
#include "test_support.h"
#include "ui_press.h"

namespace addertest {}  // namespace addertest
