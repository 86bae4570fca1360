#pragma once
// The adder's bit panels, both BitByte panels whose child i is bit i (bit 0 the least significant).
// InputButton: four bit buttons and a decimal read-out; a press flips the bit and announces the panel's
// bits (OnClickInput). OutputView: five result cells and a decimal read-out, revealed one more cell per
// column as the score readout reads the sum (ControlFull::ScoreAction).
#include <vector>

#include "eng/event.h"
#include "eng/object.h"
#include "levels/BitByte.h"

namespace eng {
class Button;
class Shadow;
class Text;
}  // namespace eng

namespace rb {

class InputButton : public BitByte {
    RB_COMPONENT(InputButton)
public:
    eng::Ref<eng::Text> textValue;
    std::vector<eng::Ref<eng::Button>> btus;
    std::vector<eng::Ref<eng::Shadow>> shadows;
    // Raised after every bit change with the panel's own bit list.
    eng::Event<const std::vector<bool>&> OnClickInput;

    void editorSetup() override;
    void start() override;
    void reflect(eng::Reflector& r) override;

    void OnClickIBit(int index);
    // All bits 0, shown, and the panel pressable again.
    void ResetThePass() override;
    void ButtonInteractable(bool x);
    void ViewTextValue(const std::vector<bool>& list);
};

class OutputView : public BitByte {
    RB_COMPONENT(OutputView)
public:
    eng::Ref<eng::Text> textValue;

    void start() override;
    void reflect(eng::Reflector& r) override;

    // All cells 0 and hidden.
    void ResetThePass() override;
    void ViewTextValue(const std::vector<bool>& list);
    // Shows cells 0..max, hides the others (-1 hides all).
    void EnabledFalse(int max);
    void ScoreAction(int lot, const std::vector<bool>& result);
};

}  // namespace rb
