#include "levels/BitByte.h"

#include <string>

#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/reflect.h"
#include "eng/ui/widgets.h"
#include "shell/Tools.h"

namespace rb {

// ---- BitByte
bool BitByte::isGone() const {
    return isDestroyed() || gameObject().isDestroyed();
}

void BitByte::editorSetup() {
    GetChildImage();
}

void BitByte::GetChildImage() {
    btuImages.clear();
    btuTexts.clear();
    for (const auto& child : gameObject().children()) {
        btuImages.emplace_back(child->getComponent<eng::Image>());
        btuTexts.emplace_back(child->getComponentInChildren<eng::Text>(true));
    }
}

void BitByte::TextAndImageShow(int i, bool v) {
    if (isGone()) {
        eng::Log::thisIsNull();
        return;
    }
    if (i < 0 || std::size_t(i) >= btuImages.size()) {
        eng::Log::error(displayString() + ": no tile " + std::to_string(i));
        return;
    }
    if (auto* image = btuImages[std::size_t(i)].get()) image->color = v ? white : black;
    if (std::size_t(i) < btuTexts.size()) {
        if (auto* text = btuTexts[std::size_t(i)].get()) {
            text->text = v ? "1" : "0";
            text->color = v ? black : white;
        }
    }
}

void BitByte::ButtonInteractable(const std::vector<eng::Ref<eng::Button>>& btus,
                                 const std::vector<eng::Ref<eng::Shadow>>& shadows, bool x) {
    for (const auto& b : btus)
        if (b) b->interactable = x;
    for (const auto& s : shadows)
        if (s) s->setEnabled(x);
}

std::uint8_t BitByte::BoolToByte(const std::vector<bool>& b) {
    return Tools::BoolToByte(b);
}

void BitByte::reflect(eng::Reflector& r) {
    RB_LIST(r, btuImages);
    RB_LIST(r, btuTexts);
}

// ---- InputBtuTow
void InputBtuTow::start() {
    if (A_Btu) A_Btu->onClick.subscribe(this, &InputBtuTow::OnClickA);
    if (B_Btu) B_Btu->onClick.subscribe(this, &InputBtuTow::OnClickB);
    a = false;
    b = false;
}

void InputBtuTow::OnClickA() {
    a = !a;
    InputEvent.raise(a, b);
}

void InputBtuTow::OnClickB() {
    b = !b;
    InputEvent.raise(a, b);
}

void InputBtuTow::ButtonInteractable(bool x) {
    ButtonInteractable({A_Btu, B_Btu}, btuShadow, x);
}

void InputBtuTow::reflect(eng::Reflector& r) {
    BitByte::reflect(r);
    RB_REF(r, A_Btu);
    RB_REF(r, B_Btu);
    RB_LIST(r, btuShadow);
    RB_EVENT(r, InputEvent, true, false);
}

}  // namespace rb
