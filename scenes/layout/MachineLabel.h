#pragma once
// MachineLabel: fills the caption of a machine part (a renderer's `label`) from the text table when the
// scene starts, so the captions in the scene come from the table like every other text.
#include <string>

#include "eng/component.h"

namespace rb::layout {

class MachineLabel : public eng::Component {
    RB_COMPONENT(MachineLabel)
public:
    std::string key;

    void start() override;
};

}  // namespace rb::layout
