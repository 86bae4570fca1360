/*
 * Paints bits onto rows of tiles and keeps each tile's spoken name in step with what it shows.
 * GetChildImage fills two lists with one index per child, and TextAndImageShow and the naming code
 * rely on that shared index. The tile's colour doubles as the stored bit: after a language change
 * TextsReloaded reads it back to build the name again. The two-button panel keeps its own pair of
 * flags and raises both after a press, leaving the display to its subscribers.
 */
#include "levels/BitByte.h"

#include <string>

#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/reflect.h"
#include "eng/ui/widgets.h"
#include "present/Spoken.h"
#include "shell/Tools.h"

namespace rb {

// ---- BitByte
bool BitByte::isGone() const {
    // The component is tested first, so that gameObject() is not asked of a destroyed one.
    return isDestroyed() || gameObject().isDestroyed();
}

void BitByte::editorSetup() {
    GetChildImage();
}

void BitByte::GetChildImage() {
    btuImages.clear();
    btuTexts.clear();
    for (const auto& child : gameObject().children()) {
        // A child without an image or text still gets an empty entry; skipping it would shift the
        // tiles after it.
        btuImages.emplace_back(child->getComponent<eng::Image>());
        btuTexts.emplace_back(child->getComponentInChildren<eng::Text>(true));
    }
}

namespace {

const eng::Text* captionIn(const eng::GameObject& go) {
    for (const auto& child : go.children())
        if (child->name() == "Caption")
            if (auto* t = child->getComponent<eng::Text>()) return t;
    return nullptr;
}

// A tile with its own caption is called by it ("A"); one in a row of tiles by the row's and its place.
std::string tileCaption(const eng::GameObject& tile, int i) {
    if (const eng::Text* c = captionIn(tile)) return c->text;
    // The nearest captioned ancestor wins. The place is the bit's value, so tile 3 is spoken as 8.
    for (const eng::GameObject* up = tile.parent(); up; up = up->parent())
        if (const eng::Text* c = captionIn(*up))
            return SpokenText("SayPlace", {c->text, std::to_string(1 << i)});
    return {};
}

}  // namespace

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
    // The text list is tested by itself because it can be shorter than the image list.
    if (std::size_t(i) < btuTexts.size()) {
        if (auto* text = btuTexts[std::size_t(i)].get()) {
            text->text = v ? "1" : "0";
            text->color = v ? black : white;
        }
    }
    NameTile(i, v);
}

void BitByte::NameTile(int i, bool v) {
    // i is not checked here, so callers must pass a valid index. A tile without a button or a
    // caption keeps the name it has.
    if (auto* image = btuImages[std::size_t(i)].get())
        if (auto* button = image->gameObject().getComponent<eng::Button>())
            if (std::string caption = tileCaption(image->gameObject(), i); !caption.empty())
                button->accessibleName = SpokenText("SayTile", {caption, v ? "1" : "0"});
}

void BitByte::TextsReloaded() {
    if (isGone()) return;
    // A tile named once shows a bit: the colour it was given says which.
    for (std::size_t i = 0; i < btuImages.size(); ++i) {
        const eng::Image* image = btuImages[i].get();
        const auto* button = image ? image->gameObject().getComponent<eng::Button>() : nullptr;
        // An empty name means the tile was never named, and it stays so. Any colour other than
        // exactly white reads as 0.
        if (button && !button->accessibleName.empty()) NameTile(int(i), image->color == white);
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
    // The pair starts at 0, 0 without raising the event, so subscribers hear nothing until the
    // first press.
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
    // The braces build the button list that selects the static overload of the base.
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
