#pragma once
// The run speed (1 to 4) that every mover reads afresh at each step; 1 in a scene without a Setting.
#include <cstdint>

#include "shell/MatManager.h"
#include "shell/Setting.h"

namespace rb {

inline std::int32_t RunSpeed() {
    return MatManager::Set ? MatManager::Set->GetSpeed() : 1;
}

}  // namespace rb
