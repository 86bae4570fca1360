#pragma once
// Docks its own rectangle to the parent's top edge (or left edge) when it starts, keeping its
// height (or width). Needs the UI layer.
#include "eng/component.h"

namespace rb {

class SliderToTop : public eng::Component {
    RB_COMPONENT(SliderToTop)
public:
    // Set in the scene: dock to the left edge instead of the top.
    bool left = false;

    void start() override;
};

}  // namespace rb
