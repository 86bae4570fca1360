#pragma once
// Slow motion on the P key: the time scale flips between 0.1 and 1.
#include "eng/component.h"

namespace rb {

class Pause : public eng::Component {
    RB_COMPONENT(Pause)
public:
    // Set in the scene: start in slow motion.
    bool time01f = false;

    void start() override;
    void update() override;
};

}  // namespace rb
