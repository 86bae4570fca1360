#include "eng/ui/ui_system.h"

#include <algorithm>

#include "eng/game_object.h"
#include "eng/ui/canvas.h"
#include "eng/ui/rect_transform.h"

namespace eng {

namespace {

void collect(const GameObject& go, const GameObject& root, std::vector<Graphic*>& out) {
    if (!go.activeSelf()) return;
    if (&go != &root) {
        // An enabled nested canvas draws its subtree itself, in its own place in the order.
        if (auto* c = go.getComponent<Canvas>(); c && c->enabled()) return;
    }
    for (auto& comp : go.components()) {
        auto* g = dynamic_cast<Graphic*>(comp.get());
        if (g && g->enabled() && !g->isDestroyed() && g->rectTransform()) out.push_back(g);
    }
    for (auto& ch : go.children()) collect(*ch, root, out);
}

}  // namespace

std::vector<Graphic*> UISystem::drawList() {
    std::vector<Graphic*> out;
    if (!Engine::exists()) return out;
    std::vector<Canvas*> canvases;
    for (Canvas* c : Engine::current().findAll<Canvas>())
        if (c->isActiveAndEnabled()) canvases.push_back(c);
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (Canvas* c : canvases) collect(c->gameObject(), c->gameObject(), out);
    return out;
}

Graphic* UISystem::raycast(Vec2 p) {
    auto list = drawList();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        Graphic* g = *it;
        if (g->raycastTarget && g->rectTransform()->screenRect().contains(p)) return g;
    }
    return nullptr;
}

Button* UISystem::buttonAt(Vec2 p) {
    Graphic* g = raycast(p);
    return g ? g->gameObject().getComponentInParent<Button>() : nullptr;
}

void UISystem::release(int pointerId) {
    auto it = pressed_.find(pointerId);
    if (it == pressed_.end()) return;
    if (Button* b = it->second.get()) b->pressed_ = std::max(0, b->pressed_ - 1);
    pressed_.erase(it);
}

bool UISystem::leaving(const Button& b) {
    return Engine::current().isLeaving(b.gameObject());
}

void UISystem::input() {
    // A copy: click handlers may run arbitrary game code.
    std::vector<PointerEvent> events = Engine::current().pointerEvents();
    for (const PointerEvent& e : events) {
        if (e.kind == PointerEvent::Kind::Down) {
            release(e.id);  // a Down without its Up: the old press is lost
            Button* b = buttonAt(e.position);
            if (b && b->isPressable() && !leaving(*b)) {
                pressed_[e.id] = Ref<Button>(b);
                ++b->pressed_;
            }
        } else if (e.kind == PointerEvent::Kind::Up) {
            auto it = pressed_.find(e.id);
            if (it == pressed_.end()) continue;
            Ref<Button> b = it->second;
            release(e.id);
            // Still the same button, still pressable, and still on top where the pointer came up.
            // A click that asked for a scene change closes the scene to every later press.
            if (b && b->isPressable() && !leaving(*b) && buttonAt(e.position) == b.get()) b->onClick.raise();
        }
    }
}

Vec2 UISystem::screenCenter(const Button& b) {
    if (b.isDestroyed()) return {-1, -1};
    auto* rt = b.gameObject().getComponent<RectTransform>();
    return rt ? rt->screenRect().center() : Vec2{-1, -1};
}

std::string UISystem::whyNotPressable(const Button& b) {
    if (b.isDestroyed()) return "destroyed";
    if (!b.gameObject().activeInHierarchy()) return "hidden";
    if (leaving(b)) return "the scene is being left";
    auto* rt = b.gameObject().getComponent<RectTransform>();
    Canvas* canvas = rt ? rt->canvas() : b.gameObject().getComponentInParent<Canvas>();
    if (canvas && !canvas->enabled()) return "hidden";
    if (!b.enabled()) return "disabled";
    if (!b.interactable) return "not interactable";
    if (!rt) return "no rectangle";
    if (!canvas) return "not on a canvas";
    Vec2 c = rt->screenRect().center();
    Vec2 screen = Engine::current().screenSize();
    if (!(c.x >= 0 && c.y >= 0 && c.x < screen.x && c.y < screen.y)) return "off screen";
    Graphic* hit = raycast(c);
    if (!hit) return "nothing to hit";
    if (hit->gameObject().getComponentInParent<Button>() == &b) return "";
    return "covered by " + hit->gameObject().name();
}

void UISystem::setReservedTop(float pixels) {
    if (!Engine::exists()) return;
    Engine::current().subsystem<UISystem>().reservedTop_ = pixels > 0 ? pixels : 0;
}

float UISystem::reservedTop() {
    if (!Engine::exists()) return 0;
    auto* ui = Engine::current().findSubsystem<UISystem>();
    return ui ? ui->reservedTop_ : 0;
}

}  // namespace eng
