#pragma once
// LogicIITrigger: one input volume of a LogicII box; reports the bit of every ball that enters it.
#include "eng/component.h"
#include "eng/event.h"

namespace rb {

class LogicIITrigger : public eng::Component {
    RB_COMPONENT(LogicIITrigger)
public:
    eng::Event<bool> ballIn;

    void onTriggerEnter(eng::Collider& other) override;
    void reflect(eng::Reflector& r) override;
};

}  // namespace rb
