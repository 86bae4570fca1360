#pragma once
// GetScoreBit: a result slot. While its trigger volume is enabled (armed) it reports the bit of every
// ball that enters it; each entry is one report. Its owner arms and disarms it with SetCollider.
#include "eng/component.h"
#include "eng/event.h"
#include "eng/object.h"

namespace eng {
class Collider;
}

namespace rb {

class GetScoreBit : public eng::Component {
    RB_COMPONENT(GetScoreBit)
public:
    eng::Event<bool> BitAction;
    bool vilue = false;  // the last ball's value
    eng::Ref<eng::Collider> colli;

    void SetCollider(bool x);
    // For callers that hold a slot by reference: a slot that is gone says "This is Null.".
    static void SetCollider(const eng::Ref<GetScoreBit>& slot, bool x);

    void editorSetup() override;
    void awake() override;
    void onTriggerEnter(eng::Collider& other) override;
    void reflect(eng::Reflector& r) override;
};

}  // namespace rb
