#include "levels/board.h"

#include <string>

#include "eng/game_object.h"
#include "eng/ui/rect_transform.h"
#include "eng/ui/widgets.h"
#include "levels/GuideText.h"
#include "ui_kit.h"

namespace rb::scenes {

void makeTip(eng::GameObject& canvas, const TipPlace& place, const std::string& key, int i,
             const std::string& labelKey) {
    // Child 0 the button's label, 1 the backdrop, 2 the tip's text.
    const eng::Vec2 step(place.pitch * float(i), 0);
    auto& b = makeButton(canvas, "Tip" + std::to_string(i), place.at + step, place.size, palette::kButton,
                         {0.5f, 1.0f});
    fromTable(labelOf(b), labelKey);
    // Down by what it grows upward at the large text size, as the rest of the top row (and along by its
    // spread).
    b.gameObject().getComponent<eng::RectTransform>()->largeTextShift = {
        place.largeFirst + place.largeSpread * float(i), kTopRowLargeDrop};
    const eng::Vec2 at = place.bubbleAt - step;
    makeTile(b.gameObject(), "Backdrop", at, place.bubble, palette::kBubble);
    auto& text = makeLabel(b.gameObject(), "TipText", at, place.bubble - eng::Vec2(40, 30), "", kMinText);
    text.alignment = eng::TextAlign::MiddleLeft;
    auto& tip = b.gameObject().addComponent<TipsBtu>();
    tip.strKey = key;
    tip.editorSetup();
}

}  // namespace rb::scenes
