#include "eng/ui/ui_system.h"

#include <algorithm>
#include <cmath>
#include <span>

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
        // Graphics that are not raycast targets let the pointer through to what lies beneath.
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
    // The count may already be zero, because Button::onDisable resets it while the press is still
    // recorded here. Clamping keeps a later release from taking it to -1.
    if (Button* b = it->second.get()) b->pressed_ = std::max(0, b->pressed_ - 1);
    pressed_.erase(it);
}

bool UISystem::leaving(const Button& b) {
    return Engine::current().isLeaving(b.gameObject());
}

void UISystem::handle(const PointerEvent& e) {
    if (e.kind == PointerEvent::Kind::Down) {
        release(e.id);  // a Down without its Up: the old press is lost
        Button* b = buttonAt(e.position);
        if (e.id < kKeyPointerId) {
            // A finger or the mouse: no ring, but the focus follows, so keys go on from there.
            if (ring_) Engine::current().requestRedraw();
            ring_ = false;
            if (b && b->isPressable()) focus_ = Ref<Button>(b);
        }
        if (b && b->isPressable() && !leaving(*b)) {
            pressed_[e.id] = Ref<Button>(b);
            ++b->pressed_;
        }
    } else if (e.kind == PointerEvent::Kind::Up) {
        auto it = pressed_.find(e.id);
        if (it == pressed_.end()) return;
        Ref<Button> b = it->second;
        release(e.id);
        // Still the same button, still pressable, and still on top where the pointer came up.
        // A click that asked for a scene change closes the scene to every later press.
        if (b && b->isPressable() && !leaving(*b) && buttonAt(e.position) == b.get()) b->onClick.raise();
    }
}

void UISystem::input() {
    // A copy: click handlers may run arbitrary game code.
    std::vector<PointerEvent> events = Engine::current().pointerEvents();
    for (const PointerEvent& e : events) handle(e);
    keys();
}

// ---- keyboard focus

namespace {

Rect rectOf(const Button& b) {
    auto* rt = b.gameObject().getComponent<RectTransform>();
    return rt ? rt->screenRect() : Rect{};
}

// Reading order among things with rectangles: one whose centre lies within the height of a row's
// first (highest) one joins that row, so slightly uneven rows still read left to right.
template <class T>
void readingOrder(std::vector<T>& items) {
    auto y = [](const T& t) { return t.box.center().y; };
    std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) { return y(a) < y(b); });
    std::size_t i = 0;
    while (i < items.size()) {
        std::size_t j = i + 1;
        while (j < items.size() && y(items[j]) <= items[i].box.max.y) ++j;
        std::stable_sort(items.begin() + std::ptrdiff_t(i), items.begin() + std::ptrdiff_t(j),
                         [](const T& a, const T& b) { return a.box.center().x < b.box.center().x; });
        i = j;
    }
}

// Lists that stand side by side read one after the other: where gutters (upright lines that cross no
// item) part the items into columns, beside one another, each of two or more items or a panel of
// buttons of its own, each column is read down before the next, left to right. A single row, or a
// grid with a lone button in a column, stays in rows.
template <class T>
bool columnOrder(std::vector<T>& items) {
    if (items.size() < 2) return false;
    std::vector<std::size_t> byLeft(items.size());
    for (std::size_t i = 0; i < byLeft.size(); ++i) byLeft[i] = i;
    auto box = [&](std::size_t k) -> const Rect& { return items[byLeft[k]].box; };
    std::stable_sort(byLeft.begin(), byLeft.end(),
                     [&](std::size_t a, std::size_t b) { return items[a].box.min.x < items[b].box.min.x; });
    std::vector<std::size_t> starts{0};
    float right = box(0).max.x;
    for (std::size_t k = 1; k < byLeft.size(); ++k) {
        if (box(k).min.x >= right) starts.push_back(k);
        right = std::max(right, box(k).max.x);
    }
    starts.push_back(byLeft.size());
    if (starts.size() < 3) return false;
    float top = -1e30f, bottom = 1e30f;  // the height all columns share
    for (std::size_t c = 0; c + 1 < starts.size(); ++c) {
        if (starts[c + 1] - starts[c] < 2 && items[byLeft[starts[c]]].buttons() < 2) return false;
        float lo = 1e30f, hi = -1e30f;
        for (std::size_t k = starts[c]; k < starts[c + 1]; ++k) {
            lo = std::min(lo, box(k).min.y);
            hi = std::max(hi, box(k).max.y);
        }
        top = std::max(top, lo);
        bottom = std::min(bottom, hi);
    }
    if (top >= bottom) return false;
    std::vector<T> out;
    out.reserve(items.size());
    for (std::size_t c = 0; c + 1 < starts.size(); ++c) {
        std::vector<T> column;
        for (std::size_t k = starts[c]; k < starts[c + 1]; ++k) column.push_back(std::move(items[byLeft[k]]));
        readingOrder(column);
        for (T& t : column) out.push_back(std::move(t));
    }
    items = std::move(out);
    return true;
}

// The focusable buttons under one object, grouped as the hierarchy groups them: a panel's buttons stay
// together, and panels are read in reading order of the room their buttons take.
struct FocusGroup {
    const GameObject* object = nullptr;
    Button* button = nullptr;
    Rect box;
    std::vector<FocusGroup> inner;

    void add(std::span<const GameObject* const> chain, Button* b, const Rect& r) {
        box = button || !inner.empty() ? Rect{glm::min(box.min, r.min), glm::max(box.max, r.max)} : r;
        if (chain.empty()) {
            button = b;
            return;
        }
        auto it = std::find_if(inner.begin(), inner.end(),
                               [&](const FocusGroup& g) { return g.object == chain[0]; });
        if (it == inner.end()) {
            inner.push_back({chain[0], nullptr, r, {}});
            it = inner.end() - 1;
        }
        it->add(chain.subspan(1), b, r);
    }
    std::size_t buttons() const {
        std::size_t n = button ? 1 : 0;
        for (const FocusGroup& g : inner) n += g.buttons();
        return n;
    }
    void flatten(std::vector<Button*>& out) {
        if (button) out.push_back(button);
        if (!columnOrder(inner)) readingOrder(inner);
        for (FocusGroup& g : inner) g.flatten(out);
    }
};

}  // namespace

bool UISystem::focusable(const Button& b) {
    return !b.isDestroyed() && whyNotPressable(b).empty();
}

std::vector<Button*> UISystem::focusOrder() {
    std::vector<Button*> out;
    if (!Engine::exists()) return out;
    FocusGroup all;
    std::vector<const GameObject*> chain;
    for (Button* b : Engine::current().findAll<Button>()) {
        if (!focusable(*b)) continue;
        chain.clear();
        for (const GameObject* go = &b->gameObject(); go; go = go->parent()) chain.push_back(go);
        std::reverse(chain.begin(), chain.end());
        all.add(chain, b, rectOf(*b));
    }
    all.flatten(out);
    return out;
}

Button* UISystem::focused() {
    if (!Engine::exists()) return nullptr;
    auto* ui = Engine::current().findSubsystem<UISystem>();
    if (!ui) return nullptr;
    ui->settleFocus();
    return ui->focus_.get();
}

void UISystem::focus(Button* b) {
    if (!Engine::exists()) return;
    auto& ui = Engine::current().subsystem<UISystem>();
    ui.focus_ = b && !b->isDestroyed() ? Ref<Button>(b) : Ref<Button>();
    if (ui.ring_) Engine::current().requestRedraw();
}

bool UISystem::focusVisible() {
    if (!Engine::exists()) return false;
    auto* ui = Engine::current().findSubsystem<UISystem>();
    return ui && ui->ring_ && focused();
}

bool UISystem::keyTaken(Key k) {
    if (!Engine::exists()) return false;
    auto* ui = Engine::current().findSubsystem<UISystem>();
    return ui && std::find(ui->taken_.begin(), ui->taken_.end(), k) != ui->taken_.end();
}

void UISystem::settleFocus() {
    Button* f = focus_.get();
    if (f && focusable(*f)) return;
    if (f) parked_.push_back(focus_);
    focus_ = Ref<Button>();
    // Back to the latest button set aside that can take the focus again; those set aside after it
    // belonged to panels that are gone.
    for (std::size_t i = parked_.size(); i-- > 0;) {
        Button* p = parked_[i].get();
        if (p && p != f && focusable(*p)) {
            focus_ = parked_[i];
            parked_.resize(i);
            break;
        }
    }
    std::erase_if(parked_, [](const Ref<Button>& r) { return !r.get(); });
    // A screen's worth at most: older ones belong to screens long closed.
    if (parked_.size() > 16) parked_.erase(parked_.begin(), parked_.end() - 16);
}

void UISystem::keys() {
    Engine& e = Engine::current();
    taken_.clear();
    const bool tab = e.keyDown(Key::Tab);
    const bool enter = e.keyDown(Key::Return);
    const bool space = e.keyDown(Key::Space);
    const Key arrows[] = {Key::Left, Key::Right, Key::Up, Key::Down};
    const Vec2 ways[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    bool arrow = false;
    for (Key k : arrows) arrow = arrow || e.keyDown(k);
    if (!tab && !enter && !arrow && !(space && ring_)) return;
    settleFocus();
    Ref<Button> before = focus_;
    const bool wasShown = ring_;
    if (tab) {
        step(e.keyHeld(Key::Shift) ? -1 : 1);
        taken_.push_back(Key::Tab);
    }
    for (int i = 0; i < 4; ++i) {
        if (!e.keyDown(arrows[i])) continue;
        go(ways[i]);
        taken_.push_back(arrows[i]);
    }
    if (enter) {
        // Enter with no ring first shows where the focus is; it presses only what the player can see.
        if (ring_ && focus_) {
            pressFocused();
        } else if (!focus_) {
            step(1);
        }
        ring_ = true;
        taken_.push_back(Key::Return);
    }
    // Space is the game's (a level's start) unless the ring shows on a button.
    if (space && wasShown && focus_) {
        pressFocused();
        taken_.push_back(Key::Space);
    }
    if (tab || arrow) ring_ = true;
    if (ring_ != wasShown || focus_.get() != before.get()) e.requestRedraw();
}

void UISystem::step(int by) {
    std::vector<Button*> order = focusOrder();
    if (order.empty()) return;
    auto at = std::find(order.begin(), order.end(), focus_.get());
    long n = long(order.size());
    long i = at == order.end() ? (by > 0 ? 0 : n - 1) : ((at - order.begin()) + by % n + n) % n;
    focus_ = Ref<Button>(order[std::size_t(i)]);
}

void UISystem::go(Vec2 d) {
    if (!focus_) return step(1);
    Vec2 from = rectOf(*focus_).center();
    Button* best = nullptr;
    float bestScore = 0;
    for (Button* b : focusOrder()) {
        if (b == focus_.get()) continue;
        Vec2 v = rectOf(*b).center() - from;
        float along = v.x * d.x + v.y * d.y;
        if (along <= 0.5f) continue;
        float across = std::fabs(v.x * d.y - v.y * d.x);
        // Straight ahead wins over nearer but far off to the side.
        float score = along + 2 * across;
        if (!best || score < bestScore) best = b, bestScore = score;
    }
    if (best) focus_ = Ref<Button>(best);
}

void UISystem::pressFocused() {
    Ref<Button> b = focus_;
    if (!b || !focusable(*b)) return;
    // The down and up of a tap at its centre: the click, its look and its log as a touch gives.
    Vec2 at = screenCenter(*b);
    handle({PointerEvent::Kind::Down, at, kKeyPointerId + 1, 0});
    handle({PointerEvent::Kind::Up, at, kKeyPointerId + 1, 0});
}

Vec2 UISystem::screenCenter(const Button& b) {
    // The point (-1, -1) stands for no position and lies off the screen.
    if (b.isDestroyed()) return {-1, -1};
    auto* rt = b.gameObject().getComponent<RectTransform>();
    return rt ? rt->screenRect().center() : Vec2{-1, -1};
}

// The first failing check decides the answer, so a button both hidden and disabled reports
// "hidden". The destroyed test comes first, before the object is used.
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
    // Written as a negated range test so that a NaN coordinate also counts as off screen.
    if (!(c.x >= 0 && c.y >= 0 && c.x < screen.x && c.y < screen.y)) return "off screen";
    Graphic* hit = raycast(c);
    if (!hit) return "nothing to hit";
    if (hit->gameObject().getComponentInParent<Button>() == &b) return "";
    return "covered by " + hit->gameObject().name();
}

void UISystem::setReservedTop(float pixels) {
    if (!Engine::exists()) return;
    // Negative and NaN heights become 0.
    Engine::current().subsystem<UISystem>().reservedTop_ = pixels > 0 ? pixels : 0;
}

float UISystem::reservedTop() {
    if (!Engine::exists()) return 0;
    auto* ui = Engine::current().findSubsystem<UISystem>();
    return ui ? ui->reservedTop_ : 0;
}

namespace {
float& textScaleValue() {
    static float s = 1;
    return s;
}
}  // namespace

void UISystem::setTextScale(float scale) {
    textScaleValue() = scale > 0 ? scale : 1;
}

float UISystem::textScale() {
    return textScaleValue();
}

}  // namespace eng
