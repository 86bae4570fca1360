#include "eng/backend/gl/ui_collect.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "eng/backend/gl/fonts.h"
#include "eng/engine.h"
#include "eng/game_object.h"
#include "eng/ui/canvas.h"
#include "eng/ui/ui_system.h"

namespace eng::gl {

bool textItem(const Text& text, UiItem* out) {
    RectTransform* rt = text.rectTransform();
    if (!rt || text.text.empty() || text.fontSize <= 0) return false;
    return textItem(text, rt->rects(), out);
}

bool textItem(const Text& text, const RectTransform::Rects& rects, UiItem* out) {
    if (text.text.empty() || text.fontSize <= 0) return false;
    float f = rects.scaleFactor;
    UiItem& item = *out;
    item.rect = rects.screen;
    if (item.rect.width() <= 0 || item.rect.height() <= 0) return false;
    const Rect& layout = rects.layout;
    item.kind = UiItem::Kind::Text;
    item.text = text.text;
    item.pixelSize = std::clamp(int(std::lround(float(text.fontSize) * f)), 1, 512);
    item.wrapWidth = text.wrap ? std::max(1.0f, layout.width() * f) : 0;
    const Rect& scaled = rects.canvas;
    item.scale = layout.width() > 0 ? scaled.width() / layout.width() : 1;
    // A shrunken label (a panel drawn small) is laid out at its drawn size, so it stays crisp, and so is
    // one grown by the player's text size; growing beyond that (a pulse) is the raster drawn bigger, so
    // an animation makes no new rasters.
    const float grow = UISystem::textScale();
    const float laidOut = item.scale < 0.999f ? item.scale : grow > 1 ? std::min(item.scale, grow) : 1;
    if (laidOut != 1) {
        float exact = float(text.fontSize) * f * laidOut;
        int px = std::max(1, int(std::lround(exact)));
        item.wrapWidth *= laidOut;
        item.scale = exact / float(px) * (item.scale / laidOut);
        item.pixelSize = px;
        // A size rounded down is drawn a little larger: wrap it that much narrower.
        if (item.scale > 1) item.wrapWidth /= item.scale;
    }
    item.align = text.alignment;
    return true;
}

Rect textRasterRect(const UiItem& item, Vec2 rasterSize) {
    bool exact = std::fabs(item.scale - 1) < 0.03f;
    float scale = exact ? 1 : item.scale;
    Vec2 size = rasterSize * scale;
    constexpr float kPad = 2;  // the raster's margin
    Vec2 pad(kPad * scale, kPad * scale);
    Vec2 room = item.rect.size() + pad * 2.0f - size;
    Vec2 at =
        item.rect.min - pad + Vec2(room.x * horizontalAlign(item.align), room.y * verticalAlign(item.align));
    if (exact) at = glm::round(at);
    return {at, at + size};
}

void collectUi(std::vector<UiItem>& out) {
    if (!Engine::exists()) return out.clear();
    // Everything here is kept from frame to frame and items are assigned into last frame's, reusing
    // their texts' room: gathering an unchanged frame allocates nothing.
    struct Look {
        const Graphic* face;
        std::size_t at;  // the button's place in hierarchy order
        Color look;
    };
    static thread_local std::vector<Look> looks;  // each button face's look
    static thread_local std::vector<Graphic*> graphics;
    static thread_local UiItem item;
    looks.clear();
    for (Component* c : Engine::current().allOfType<Button>()) {
        auto* b = static_cast<Button*>(c);
        if (!b->gameObject().activeInHierarchy()) continue;
        if (Graphic* g = b->graphic()) looks.push_back({g, looks.size(), b->currentLook()});
    }
    // Where two buttons share a face, the later one gives its look.
    // (std::sort with the place as a tie-break: a stable sort would take a buffer each frame.)
    std::sort(looks.begin(), looks.end(),
              [](const Look& a, const Look& b) { return a.face != b.face ? a.face < b.face : a.at < b.at; });
    auto lookOf = [](const Graphic* g) -> const Color* {
        auto it = std::upper_bound(looks.begin(), looks.end(), g,
                                   [](const Graphic* k, const Look& l) { return k < l.face; });
        return it != looks.begin() && std::prev(it)->face == g ? &std::prev(it)->look : nullptr;
    };
    std::size_t n = 0;
    auto put = [&](const UiItem& it) {
        if (n < out.size())
            out[n] = it;
        else
            out.push_back(it);
        ++n;
    };
    UISystem::drawList(graphics);
    for (Graphic* g : graphics) {
        RectTransform* rt = g->rectTransform();
        RectTransform::Rects rects = rt->rects();
        float f = rects.scaleFactor;
        {  // a fresh item that keeps its texts' room
            std::string text = std::move(item.text), sprite = std::move(item.sprite);
            item = UiItem{};
            text.clear();
            sprite.clear();
            item.text = std::move(text);
            item.sprite = std::move(sprite);
        }
        item.rect = rects.screen;
        if (item.rect.width() <= 0 || item.rect.height() <= 0) continue;
        const Color* found = lookOf(g);
        Color look = found ? *found : Color::white();
        item.color = toVec4(g->color) * toVec4(look);
        if (auto* text = dynamic_cast<Text*>(g)) {
            if (!textItem(*text, rects, &item)) continue;
            item.ink = {text->color.r, text->color.g, text->color.b, 1};
            item.color = Vec4(1, 1, 1, text->color.a) * toVec4(look);
        } else if (auto* image = dynamic_cast<Image*>(g)) {
            item.kind = image->sprite.empty() ? UiItem::Kind::Fill : UiItem::Kind::Sprite;
            item.sprite = image->sprite;
            if (found && item.kind == UiItem::Kind::Fill)
                item.corner = std::min(0.22f * std::min(item.rect.width(), item.rect.height()), 26 * f);
        }
        if (item.color.a <= 0) continue;
        auto* shadow = g->gameObject().getComponent<Shadow>();
        if (shadow && shadow->enabled()) {
            put(item);
            UiItem& s = out[n - 1];
            s.shadow = true;
            Vec2 d(shadow->distance.x * f, -shadow->distance.y * f);
            s.rect = {item.rect.min + d, item.rect.max + d};
            s.color = toVec4(shadow->color);
            s.color.a *= item.color.a;
        }
        put(item);
    }
    out.resize(n);
    focusRing(out);
}

void focusRing(std::vector<UiItem>& out) {
    if (!UISystem::focusVisible()) return;
    Button* b = UISystem::focused();
    auto* rt = b ? b->gameObject().getComponent<RectTransform>() : nullptr;
    if (!rt) return;
    RectTransform::Rects rects = rt->rects();
    // A light band against the button and a dark one outside it: one of the two stands out from
    // whatever is around, a pale panel or a dark scene.
    const float band = std::max(3.0f, std::round(4 * rects.scaleFactor));
    Rect r = rects.screen;
    auto frame = [&](float out0, float out1, Vec4 color) {
        Rect o{r.min - Vec2(out1, out1), r.max + Vec2(out1, out1)};
        Rect i{r.min - Vec2(out0, out0), r.max + Vec2(out0, out0)};
        for (Rect side :
             {Rect{o.min, {o.max.x, i.min.y}}, Rect{{o.min.x, i.max.y}, o.max},
              Rect{{o.min.x, i.min.y}, {i.min.x, i.max.y}}, Rect{{i.max.x, i.min.y}, {o.max.x, i.max.y}}}) {
            UiItem item;
            item.kind = UiItem::Kind::Fill;
            item.rect = side;
            item.color = color;
            out.push_back(std::move(item));
        }
    };
    frame(0, band, {1, 1, 1, 1});
    frame(band, 2 * band, {0.05f, 0.07f, 0.12f, 1});
}

std::size_t firstVisible(const std::vector<UiItem>& items, Vec2 screen, Vec4* clear) {
    for (std::size_t i = items.size(); i-- > 0;) {
        const UiItem& it = items[i];
        bool plain = it.kind == UiItem::Kind::Fill && !it.shadow && it.corner <= 0 && it.color.a >= 1;
        if (plain && it.rect.min.x <= 0 && it.rect.min.y <= 0 && it.rect.max.x >= screen.x &&
            it.rect.max.y >= screen.y) {
            *clear = it.color;
            return i + 1;
        }
    }
    return 0;
}

}  // namespace eng::gl
