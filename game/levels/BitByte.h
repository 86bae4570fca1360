#pragma once
// BitByte: the base of every panel that shows bits as a row of tiles (white tile with a black "1", black
// tile with a white "0"). Tile i is the image and the first text of the panel's direct child i.
// InputBtuTow: two toggle buttons A and B that report the pair after each toggle. BtuShadow: a marker.
#include <cstdint>
#include <vector>

#include "eng/component.h"
#include "eng/event.h"
#include "eng/math.h"
#include "eng/object.h"
#include "present/ILocalized.h"

namespace eng {
class Button;
class Image;
class Shadow;
class Text;
}  // namespace eng

namespace rb {

class BitByte : public eng::Component, public ILocalized {
    RB_COMPONENT(BitByte)
public:
    eng::Color black = eng::Color::black();
    eng::Color white = eng::Color::white();
    std::vector<eng::Ref<eng::Image>> btuImages;
    std::vector<eng::Ref<eng::Text>> btuTexts;
    std::vector<bool> boolList;

    // Back to the start of a run; panels with a run override it.
    virtual void ResetThePass() {}
    // Collects the tiles; derived panels call it first, then collect their own parts.
    void editorSetup() override;
    void reflect(eng::Reflector& r) override;

    // True once the panel's scene object (or the panel itself) has been destroyed.
    bool isGone() const;
    // The tiles show only bits; their names for a screen reader are said again in the new language.
    void ReloadTexts() override {}
    void TextsReloaded() override;

protected:
    // Shows bit v on tile i; a tile without a text only changes colour.
    void TextAndImageShow(int i, bool v);
    // Buttons first, then shadows.
    static void ButtonInteractable(const std::vector<eng::Ref<eng::Button>>& btus,
                                   const std::vector<eng::Ref<eng::Shadow>>& shadows, bool x);
    // Element 0 is the least significant bit.
    static std::uint8_t BoolToByte(const std::vector<bool>& b);
    void GetChildImage();

private:
    // Names tile i for a screen reader by its caption and bit v ("A, 1").
    void NameTile(int i, bool v);
};

class InputBtuTow : public BitByte {
    RB_COMPONENT(InputBtuTow)
public:
    eng::Ref<eng::Button> A_Btu;
    eng::Ref<eng::Button> B_Btu;
    std::vector<eng::Ref<eng::Shadow>> btuShadow;
    bool a = false;
    bool b = false;
    // (a, b) after each toggle; the panel itself shows nothing.
    eng::Event<bool, bool> InputEvent;

    void start() override;
    void reflect(eng::Reflector& r) override;

    void OnClickA();
    void OnClickB();
    using BitByte::ButtonInteractable;
    void ButtonInteractable(bool x);

    template <class R, class F>
    void SubscribeInput(R* receiver, F fn) {
        InputEvent.subscribe(receiver, fn);
    }
    template <class R, class F>
    void UnsubscribeInput(R* receiver, F fn) {
        InputEvent.unsubscribe(receiver, fn);
    }
};

// Marks a button; nothing happens on start-up or per frame.
class BtuShadow : public eng::Component {
    RB_COMPONENT(BtuShadow)
};

}  // namespace rb
