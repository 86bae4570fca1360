#pragma once
// ViewReset: the button in every level that brings the machine back into its opening view after the
// player panned or zoomed it (a double tap does the same, but nothing on screen says so).
#include "eng/component.h"
#include "eng/object.h"

namespace eng {
class Button;
}

namespace rb {

class ViewReset : public eng::Component {
    RB_COMPONENT(ViewReset)
public:
    eng::Ref<eng::Button> button;

    void start() override;
    void editorSetup() override;
    void reflect(eng::Reflector& r) override;

    void OnClickReset();
};

}  // namespace rb
