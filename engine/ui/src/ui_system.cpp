#include "eng/ui/ui_system.h"

#include <algorithm>

#include "eng/game_object.h"
#include "eng/ui/canvas.h"
#include "eng/ui/rect_transform.h"

namespace eng {

std::vector<Graphic*> UISystem::drawList() {
    std::vector<Graphic*> out;
    drawList(out);
    return out;
}

void UISystem::drawList(std::vector<Graphic*>& out) {
    out.clear();
    if (!Engine::exists()) return;
    const Engine& engine = Engine::current();
    // Kept from call to call, so a frame's gathering allocates nothing once they have grown.
    static thread_local std::vector<std::pair<const GameObject*, Canvas*>> owners;
    static thread_local std::vector<Canvas*> canvases;
    static thread_local std::vector<Graphic*> tagged;
    static thread_local std::vector<std::size_t> runOf, starts;
    owners.clear();
    canvases.clear();
    // An object's first canvas, where enabled, draws the subtree below it (down to a nested one).
    for (Component* comp : engine.allOfType<Canvas>()) {
        auto* c = static_cast<Canvas*>(comp);
        if (!c->gameObject().activeInHierarchy()) continue;
        const GameObject* go = &c->gameObject();
        if (std::none_of(owners.begin(), owners.end(), [go](auto& o) { return o.first == go; }))
            owners.emplace_back(go, c);
        if (c->enabled()) canvases.push_back(c);
    }
    std::erase_if(owners, [](auto& o) { return !o.second->enabled(); });
    // By sortingOrder, keeping hierarchy order among equals: an insertion sort, as a stable sort
    // would take a buffer each call, and canvases are few.
    for (std::size_t i = 1; i < canvases.size(); ++i)
        for (std::size_t j = i; j > 0 && canvases[j - 1]->sortingOrder > canvases[j]->sortingOrder; --j)
            std::swap(canvases[j - 1], canvases[j]);
    // The graphics in hierarchy order, each tagged with its canvas's place in that order, then
    // grouped by it, stably (a counting sort), so each canvas keeps its own hierarchy order.
    tagged.clear();
    runOf.clear();
    for (Component* comp : engine.allOfType<Graphic>()) {
        auto* g = static_cast<Graphic*>(comp);
        if (!g->enabled() || !g->gameObject().activeInHierarchy() || !g->rectTransform()) continue;
        const GameObject* owner = nullptr;
        for (const GameObject* o = &g->gameObject(); o && !owner; o = o->parent())
            for (auto& [go, c] : owners)
                if (go == o) owner = go;
        if (!owner) continue;
        for (std::size_t i = 0; i < canvases.size(); ++i) {
            if (&canvases[i]->gameObject() != owner) continue;
            tagged.push_back(g);
            runOf.push_back(i);
        }
    }
    starts.assign(canvases.size() + 1, 0);
    for (std::size_t r : runOf) ++starts[r + 1];
    for (std::size_t i = 1; i < starts.size(); ++i) starts[i] += starts[i - 1];
    out.resize(tagged.size());
    for (std::size_t i = 0; i < tagged.size(); ++i) out[starts[runOf[i]]++] = tagged[i];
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
