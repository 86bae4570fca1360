#include "levels/GateColumn.h"

#include <algorithm>

#include "eng/game_object.h"
#include "eng/ui/canvas.h"
#include "eng/ui/rect_transform.h"
#include "eng/ui/ui_system.h"
#include "eng/ui/widgets.h"
#include "levels/SoloScoreBit.h"
#include "present/PlayerSettings.h"

namespace rb {

namespace {

// Only what changed: a frame that moves nothing leaves the transforms as they were.
void moveTo(eng::RectTransform& rt, eng::Vec2 at) {
    if (rt.anchoredPosition() != at) rt.setAnchoredPosition(at);
}

void place(eng::RectTransform& rt, eng::Vec2 at, float scale) {
    moveTo(rt, at);
    eng::Vec3 s = rt.transform().localScale();
    if (s.x != scale || s.y != scale) rt.transform().setLocalScale({scale, scale, s.z});
}

bool shown(const eng::Ref<eng::RectTransform>& rt) {
    return rt && rt->gameObject().activeSelf();
}

}  // namespace

void GateColumn::start() {
    // What lies on the column's panels is drawn as big as the panel: growing once more by itself, it would
    // outgrow the panel.
    std::vector<eng::RectTransform*> panels{table.get(), card.get()};
    for (const auto& g : guide) panels.push_back(g.get());
    for (eng::RectTransform* p : panels)
        if (p)
            for (auto* rt : p->gameObject().getComponentsInChildren<eng::RectTransform>(true))
                if (rt != p) rt->textGrowLimit = 1;
    cardOffsets_.clear();
    for (const auto& b : onCard)
        cardOffsets_.push_back(b && card ? b->anchoredPosition() - card->anchoredPosition()
                                         : eng::Vec2(0, 0));
    layOut();
}

void GateColumn::lateUpdate() {
    layOut();
}

float GateColumn::tableHeight() const {
    if (!table || rowPitch <= 0) return tableBase;
    int rows = 0;
    for (const auto& child : table->gameObject().children())
        if (child->activeSelf() && child->getComponent<SoloScoreBit>()) ++rows;
    return tableBase + rowPitch * float(rows);
}

// At the largest text size the guide is as wide as the canvas leaves right of the machine; smaller, it
// leaves the room to grow into.
float GateColumn::guideWidth(float canvasWidth) const {
    return std::max(1.0f, canvasWidth / 2 - right - guideLeft) / PlayerSettings::kLargeTextScale;
}

float GateColumn::leftEdge() const {
    eng::Canvas* canvas = table ? table->canvas() : nullptr;
    if (!canvas) return 0;
    const float w = canvas->rect().width();
    const float s = eng::UISystem::textScale();
    return w / 2 - right - width * s;
}

void GateColumn::layOut() {
    eng::Canvas* canvas = table ? table->canvas() : nullptr;
    if (!canvas) return;
    const eng::Rect area = canvas->rect();
    const float s = eng::UISystem::textScale();
    const float halfW = area.width() / 2, halfH = area.height() / 2;

    const float guideWidth = this->guideWidth(area.width());

    // Below the top row's button where the column, grown, would reach under it.
    float at = top;
    if (clearOf && clearOf->gameObject().activeInHierarchy()) {
        const eng::Rect b = clearOf->canvasRect();
        const float left = area.width() - right - std::max(width, guideWidth) * s;
        if (b.max.x > left) at = std::min(at, b.min.y - halfH - buttonGap);
    }

    const bool wide = area.width() >= wideFrom;
    for (const auto& t : guideTexts)
        if (t) t->fontSize = wide ? wideGuideFont : guideFont;
    float guideHeight = 0;
    bool guideShown = false;
    for (std::size_t i = 0; i < guide.size(); ++i) {
        guideHeight += (i < guideHeights.size() ? guideHeights[i] : 0) * s + (i ? gap / 2 : 0);
        guideShown = guideShown || shown(guide[i]);
    }
    float cardHeight = card ? card->size().y * s : 0;
    const float below = guideShown ? guideHeight : shown(card) ? cardHeight : 0;
    const float tableH = tableHeight() * s;
    const float floor = -halfH + bottomMargin;
    folded_ = below > 0 && at - tableH - gap - below < floor;

    table->sizeDelta.y = tableHeight();
    place(*table, {-right, at}, folded_ ? 0 : s);
    float y = folded_ ? at : at - tableH - gap;
    const float cardAt = y;
    for (std::size_t i = 0; i < guide.size(); ++i) {
        if (!guide[i]) continue;
        guide[i]->sizeDelta.x = guideWidth - halfW;  // anchored from the middle to the right edge
        place(*guide[i], {-right, y}, s);
        y -= (i < guideHeights.size() ? guideHeights[i] : 0) * s + gap / 2;
    }
    if (card) {
        place(*card, {-right, cardAt}, s);
        for (std::size_t i = 0; i < onCard.size() && i < cardOffsets_.size(); ++i)
            if (onCard[i]) moveTo(*onCard[i], card->anchoredPosition() + cardOffsets_[i] * s);
    }
}

}  // namespace rb
