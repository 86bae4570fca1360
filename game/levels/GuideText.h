#pragma once
// GuideText: three guide panels shown one second apart when a level opens, gone at the first Start.
// TipsBtu: a button that shows or hides a tip with its backdrop; an input change or Start hides it too.
// The tips of a level show in the same place, so at most one of them is open at a time.
#include <string>
#include <vector>

#include "eng/component.h"
#include "eng/object.h"
#include "present/ILocalized.h"

namespace eng {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace eng

namespace rb {

class GuideText : public eng::Component, public ILocalized {
    RB_COMPONENT(GuideText)
public:
    std::vector<eng::Ref<eng::GameObject>> panelObj;  // the direct children, in child order
    std::vector<eng::Ref<eng::Text>> texts;           // every label of the subtree; label i is on panel i
    int index = 0;                                    // the next panel to show

    void start() override;
    void editorSetup() override;
    void reflect(eng::Reflector& r) override;
    void ReloadTexts() override;

    void LateShow();
    void OnClickStart();
    void OnClearEvents();
};

class TipsBtu : public eng::Component, public ILocalized {
    RB_COMPONENT(TipsBtu)
public:
    eng::Ref<eng::Button> button;  // on this object
    eng::Ref<eng::Text> text;      // on child 2
    eng::Ref<eng::Image> plane;    // on child 1: the backdrop
    std::string strKey;            // the tip's key in the text table

    void start() override;
    void editorSetup() override;
    void reflect(eng::Reflector& r) override;
    void ReloadTexts() override;

    bool IsShown() const;
    void OnClickText();
    void OnClickInput(bool, bool);
    void OnClearEvents();

private:
    void show(bool on);
};

}  // namespace rb
