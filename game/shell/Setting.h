#pragma once
// The machine's run speed, 1 to 4, shared by every mover and read by them every frame step.
#include <cstdint>

#include "eng/component.h"
#include "shell/IStartUp.h"

namespace rb {

class Setting : public eng::Component, public IStartUp {
    RB_COMPONENT(Setting)
public:
    // Set in the scene; a value outside 1..4 is pulled into range at the next GetSpeed().
    std::int32_t speed = 1;

    void StartUp() override {}
    std::int32_t GetSpeed();
    void SetSpeed(std::int32_t setSpeed);
    // Back to the default speed; for a button a scene may bind.
    void ResetTHePass();
};

}  // namespace rb
