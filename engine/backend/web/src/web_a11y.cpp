// The page's screen-reader layer. Sections: the page's side - the mirror's state - what the page asked
// for - bringing the mirror up to date.
#include "web_a11y.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "eng/announce.h"
#include "eng/engine.h"
#include "eng/input.h"
#include "eng/ui/accessible.h"
#include "eng/ui/ui_system.h"
#include "eng/ui/widgets.h"

// ---- the page's side (shell/a11y.js)
// clang-format off
EM_JS(void, rb_a11y_page_update, (const char* json), { if (Module.rbA11y) Module.rbA11y.update(UTF8ToString(json)); });
EM_JS(void, rb_a11y_page_focus, (int id), { if (Module.rbA11y) Module.rbA11y.focus(id); });
EM_JS(void, rb_a11y_page_say, (const char* text), { if (Module.rbA11y) Module.rbA11y.say(UTF8ToString(text)); });
// clang-format on

namespace {

// ---- the mirror's state

// Each mirrored button and panel keeps one number for as long as it lives, so the page keeps its
// element (and the reader its place) while the rest of the screen changes.
template <class T>
struct Numbering {
    std::vector<std::pair<eng::Ref<T>, int>> known;
    int next = 1;

    int of(T* p) {
        for (auto& [ref, id] : known)
            if (ref.get() == p) return id;
        known.emplace_back(eng::Ref<T>(p), next);
        return next++;
    }
    T* find(int id) const {
        for (auto& [ref, n] : known)
            if (n == id) return ref.get();
        return nullptr;
    }
    void dropGone() {
        std::erase_if(known, [](const auto& e) { return !e.first.get(); });
    }
};

struct Mirror {
    Numbering<eng::Button> buttons;
    Numbering<eng::AccessiblePanel> panels;
    std::string shown;   // what the page was last given
    int focusShown = 0;  // the engine's focus the page last heard of
    std::vector<int> presses;
    int focusAsked = 0;   // a page button the reader moved to, not yet passed on
    bool touched = true;  // input came since the last look at the interface
    int quietFrames = 0;
};

Mirror& mirror() {
    static Mirror m;
    return m;
}

void appendJson(std::string& out, const std::string& s) {
    out += '"';
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    out += '"';
}

void appendNumber(std::string& out, float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", std::isfinite(v) ? double(v) : 0.0);
    out += buf;
}

}  // namespace

// ---- what the page asked for

extern "C" {

EMSCRIPTEN_KEEPALIVE void rb_a11y_press(int id) {
    mirror().presses.push_back(id);
}

EMSCRIPTEN_KEEPALIVE void rb_a11y_focused(int id) {
    mirror().focusAsked = id;
}

}  // extern "C"

namespace eng::web {

// A press of the page's button is a tap at the engine button's centre, on a pointer of its own.
constexpr int kPagePointer = 901;
constexpr int kQuietFrames = 6;

// The engine's focus moved (a key): the page's focus follows, where the reader is.
void followFocus(Mirror& m) {
    Button* f = UISystem::focused();
    const int id = f ? m.buttons.of(f) : 0;
    if (id != m.focusShown) {
        m.focusShown = id;
        rb_a11y_page_focus(id);
    }
}

void a11yAttach() {
    setAnnounceHook([](const std::string& text) { rb_a11y_page_say(text.c_str()); });
}

void a11yDetach() {
    setAnnounceHook(nullptr);
    mirror() = Mirror{};
}

void a11yFeed(Engine& engine, bool input) {
    Mirror& m = mirror();
    m.touched = m.touched || input || !m.presses.empty();
    if (m.focusAsked) {
        Button* b = m.buttons.find(m.focusAsked);
        m.focusAsked = 0;
        if (b && b != UISystem::focused()) {
            UISystem::focus(b);
            m.focusShown = m.buttons.of(b);  // the page has it already
        }
    }
    for (int id : std::exchange(m.presses, {})) {
        Button* b = m.buttons.find(id);
        if (!b) continue;  // gone since the page showed it
        Vec2 at = UISystem::screenCenter(*b);
        engine.queuePointer({PointerEvent::Kind::Down, at, kPagePointer, 0});
        engine.queuePointer({PointerEvent::Kind::Up, at, kPagePointer, 0});
    }
}

bool a11yWaiting() {
    return !mirror().presses.empty() || mirror().focusAsked != 0;
}

// ---- bringing the mirror up to date

void a11ySync(float pixelsPerCss) {
    Mirror& m = mirror();
    // Looking costs a hit test a button: right after input, else a few times a second for what the game
    // changes by itself (a button that comes back when the balls have run).
    if (!m.touched && ++m.quietFrames < kQuietFrames) return followFocus(m);
    m.touched = false;
    m.quietFrames = 0;
    const float k = pixelsPerCss > 0 ? 1 / pixelsPerCss : 1;
    std::string json = "{\"p\":[";
    std::vector<AccessiblePanel*> listed;
    auto nodes = accessibleButtons();
    for (const auto& n : nodes) {
        if (!n.panel || std::find(listed.begin(), listed.end(), n.panel) != listed.end()) continue;
        if (!listed.empty()) json += ',';
        listed.push_back(n.panel);
        json += '[' + std::to_string(m.panels.of(n.panel)) + ',' + (n.panel->modal ? "1" : "0") + ',';
        appendJson(json, n.panel->titleText());
        json += ']';
    }
    json += "],\"b\":[";
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const auto& n = nodes[i];
        if (i) json += ',';
        json += '[' + std::to_string(m.buttons.of(n.button)) + ',' +
                std::to_string(n.panel ? m.panels.of(n.panel) : 0) + ',';
        for (float v : {n.rect.min.x * k, n.rect.min.y * k, n.rect.width() * k, n.rect.height() * k}) {
            appendNumber(json, v);
            json += ',';
        }
        appendJson(json, n.name);
        json += ']';
    }
    json += "]}";
    if (json != m.shown) {
        m.buttons.dropGone();
        m.panels.dropGone();
        rb_a11y_page_update(json.c_str());
        m.shown = std::move(json);
    }
    followFocus(m);
}

void a11ySettle(float pixelsPerCss) {
    Mirror& m = mirror();
    // No frame since the last look (a timer's wake that sleeps on): the page has the list already.
    if (!m.touched && m.quietFrames == 0) return followFocus(m);
    m.touched = true;
    a11ySync(pixelsPerCss);
}

}  // namespace eng::web
