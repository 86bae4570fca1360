#pragma once
// AnimReport: a behaviour for animation states that logs "Exit" when the animator leaves its state.
#include "eng/anim/animator.h"

namespace rb {

class AnimReport : public eng::StateBehaviour {
public:
    void onStateExit(eng::Animator& animator, const eng::AnimState& state) override;
};

}  // namespace rb
