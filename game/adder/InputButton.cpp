/*
 * Keeps the two bit panels, cells and decimal number, in step with a list of bits. In InputButton
 * a press flips one bit and raises OnClickInput, which the panel itself also listens to in order
 * to redraw. OutputView never changes a bit on its own: it draws the list that ScoreAction brings
 * and uncovers the cells read so far.
 */
#include "adder/InputButton.h"

#include <algorithm>
#include <string>

#include "adder/ControlFull.h"
#include "eng/announce.h"
#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/reflect.h"
#include "eng/ui/widgets.h"
#include "present/AudioManager.h"
#include "present/Spoken.h"
#include "shell/Manager.h"

namespace rb {

// ---- InputButton
void InputButton::editorSetup() {
    BitByte::editorSetup();
    btus.clear();
    shadows.clear();
    for (const auto& child : gameObject().children()) {
        // Children without a button or shadow still get an empty entry, which keeps the index
        // equal to the bit number.
        btus.emplace_back(child->getComponent<eng::Button>());
        shadows.emplace_back(child->getComponent<eng::Shadow>());
    }
}

void InputButton::start() {
    ResetThePass();
    for (std::size_t i = 0; i < btus.size(); ++i) {
        if (!btus[i]) continue;
        const int index = int(i);
        // Each handler gets its own key, bit0, bit1 and so on, to tell apart subscriptions that
        // share one owner.
        btus[i]->onClick.subscribe(this, "bit" + std::to_string(i), [this, index] { OnClickIBit(index); });
    }
    OnClickInput.subscribe(this, &InputButton::ViewTextValue);
}

void InputButton::OnClickIBit(int index) {
    if (index < 0 || std::size_t(index) >= boolList.size()) {
        eng::Log::error(displayString() + ": no bit " + std::to_string(index));
        return;
    }
    boolList[std::size_t(index)] = !boolList[std::size_t(index)];
    // With bit 0 set, a press on bit 2 gives 1, 0, 1, 0 and the read-out shows 5.
    OnClickInput.raise(boolList);
    if (auto* audio = Manager::Audio.get()) audio->UISound(2);
}

// Redraws directly and does not raise OnClickInput, so listeners are not told of the zeros.
void InputButton::ResetThePass() {
    boolList.assign(btus.size(), false);
    ViewTextValue(boolList);
    ButtonInteractable(true);
}

void InputButton::ButtonInteractable(bool x) {
    BitByte::ButtonInteractable(btus, shadows, x);
}

void InputButton::ViewTextValue(const std::vector<bool>& list) {
    const std::size_t n = std::min(btus.size(), list.size());
    for (std::size_t i = 0; i < n; ++i) TextAndImageShow(int(i), list[i]);
    // An empty list leaves the old number standing.
    if (textValue && !list.empty()) textValue->text = std::to_string(int(BoolToByte(list)));
}

void InputButton::reflect(eng::Reflector& r) {
    BitByte::reflect(r);
    RB_REF(r, textValue);
    RB_LIST(r, btus);
    RB_LIST(r, shadows);
    RB_EVENT(r, OnClickInput, true, false);
}

// ---- OutputView
void OutputView::start() {
    ResetThePass();
    ControlFull::ScoreAction.subscribe(this, &OutputView::ScoreAction);
    ControlGame::ResetPass.subscribe(this, &OutputView::ResetThePass);
}

// Only the cells are hidden; the decimal read-out stays visible and shows 0.
void OutputView::ResetThePass() {
    boolList.assign(btuImages.size(), false);
    ViewTextValue(boolList);
    EnabledFalse(-1);
}

void OutputView::ViewTextValue(const std::vector<bool>& list) {
    if (isGone()) {
        eng::Log::thisIsNull();
        return;
    }
    const int n = int(std::min(btuImages.size(), list.size()));
    // The index is signed because the loop counts down past 0 to end.
    for (int i = n - 1; i >= 0; --i) TextAndImageShow(i, list[std::size_t(i)]);
    if (list.empty()) return;
    const std::string value = std::to_string(int(BoolToByte(list)));
    if (textValue) textValue->text = value;
    eng::Log::info(value);
}

void OutputView::EnabledFalse(int max) {
    if (isGone()) {
        eng::Log::thisIsNull();
        return;
    }
    for (int i = int(btuImages.size()) - 1; i >= 0; --i) {
        const bool on = i <= max;
        if (auto* image = btuImages[std::size_t(i)].get()) image->setEnabled(on);
        // There may be fewer texts than images, so their size is checked separately.
        if (std::size_t(i) < btuTexts.size())
            if (auto* text = btuTexts[std::size_t(i)].get()) text->setEnabled(on);
    }
}

// Values are drawn before cells are uncovered, so no cell appears with an old bit. With five
// cells, lot 3 gives 4 >= 5 and stays silent, while lot 4 gives 5 >= 5 and the sum is announced.
void OutputView::ScoreAction(int lot, const std::vector<bool>& result) {
    ViewTextValue(result);
    EnabledFalse(lot);
    // The last carry is in: the whole sum stands.
    if (lot + 1 >= int(btuImages.size()) && !result.empty() && eng::announcing())
        eng::announce(SpokenText("FullSumCaption") + " " + std::to_string(int(BoolToByte(result))));
}

void OutputView::reflect(eng::Reflector& r) {
    BitByte::reflect(r);
    RB_REF(r, textValue);
}

}  // namespace rb
