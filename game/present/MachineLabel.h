#pragma once
// MachineLabel: fills the caption of a machine part (a renderer's `label`) from the text table when the
// scene starts, so the captions in the scene come from the table like every other text.
#include <string>

#include "eng/component.h"
#include "present/ILocalized.h"

namespace rb {

class MachineLabel : public eng::Component, public ILocalized {
    RB_COMPONENT(MachineLabel)
public:
    std::string key;

    void start() override { ReloadTexts(); }
    void ReloadTexts() override;
};

}  // namespace rb
