#pragma once
// ChineseTextOne: fills one text label from one key of the text table when it starts.
#include <string>

#include "eng/component.h"
#include "eng/object.h"
#include "present/ILocalized.h"

namespace eng {
class Text;
}

namespace rb {

class ChineseTextOne : public eng::Component, public ILocalized {
    RB_COMPONENT(ChineseTextOne)
public:
    std::string key;           // set in the scene
    eng::Ref<eng::Text> text;  // the label to fill

    // Labels fill before the menus start and hide their panels, so a panel shows its texts the first
    // time it opens.
    int executionOrder() const override { return -100; }
    void start() override;
    void ReloadTexts() override;
    // Takes the label of its own object.
    void editorSetup() override;
    void reflect(eng::Reflector& r) override { RB_REF(r, text); }
};

}  // namespace rb
