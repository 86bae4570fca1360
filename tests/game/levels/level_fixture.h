#pragma once
// Small fixture scenes for the gate level pieces: widgets laid out on a 1920x1080 canvas, presses through
// the real pointer hit test, and a text table published the way the scene registry publishes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "eng/engine.h"
#include "eng/event.h"
#include "eng/log.h"
#include "eng/ui/ui.h"
#include "present/TextManager.h"
#include "shell/MatManager.h"
#include "test_support.h"
#include "ui_press.h"

namespace leveltest {

inline eng::GameObject& canvas(eng::Scene& s, const std::string& name = "Canvas") {
    auto& go = s.createObject(name);
    go.addComponent<eng::Canvas>();
    return go;
}

inline eng::GameObject& rect(eng::GameObject& parent, const std::string& name, eng::Vec2 pos,
                             eng::Vec2 size = {100, 100}) {
    auto& go = parent.createChild(name);
    auto& rt = go.addComponent<eng::RectTransform>();
    rt.sizeDelta = size;
    rt.setAnchoredPosition(pos);
    return go;
}

inline eng::Text& label(eng::GameObject& parent, const std::string& text = "") {
    auto& go = parent.createChild("Label");
    go.addComponent<eng::RectTransform>().stretchToParent();
    auto& t = go.addComponent<eng::Text>();
    t.text = text;
    t.raycastTarget = false;
    return t;
}

// An image tile; with a digit label when asked.
inline eng::Image& tile(eng::GameObject& parent, const std::string& name, eng::Vec2 pos,
                        bool withText = false) {
    auto& go = rect(parent, name, pos);
    auto& im = go.addComponent<eng::Image>();
    im.color = {0.5f, 0.5f, 0.5f, 1};
    if (withText) label(go, "?");
    return im;
}

// A button as the scenes make them: image, button, shadow and a label child.
inline eng::Button& button(eng::GameObject& parent, const std::string& name, eng::Vec2 pos) {
    auto& go = rect(parent, name, pos);
    go.addComponent<eng::Image>();
    auto& b = go.addComponent<eng::Button>();
    go.addComponent<eng::Shadow>();
    label(go, name);
    return b;
}

// Publishes a text table as MatManager does for a scene, from the given lines.
inline rb::TextManager& publishTexts(eng::Scene& s, std::string_view table) {
    auto& tm = s.createObject("Texts").addComponent<rb::TextManager>();
    tm.ParseTable(table);
    rb::MatManager::Tex = &tm;
    return tm;
}

inline std::string describe() {
    return "";
}
inline std::string describe(bool v) {
    return v ? "1" : "0";
}
inline std::string describe(const std::vector<bool>& row) {
    std::string s;
    for (bool v : row) s += v ? "1" : "0";
    return s;
}
template <class A, class B>
std::string describe(A a, B b) {
    return describe(a) + describe(b);
}

// Records, in one list, the raises of several events: "Name" or "Name(args)", bits as digits.
class Journal {
public:
    ~Journal() {
        for (auto& u : unwatch_) u();
    }
    template <class... A>
    void watch(eng::Event<A...>& e, const std::string& name) {
        e.subscribe(this, name, [this, name](A... a) {
            std::string args = describe(a...);
            entries.push_back(args.empty() ? name : name + "(" + args + ")");
        });
        unwatch_.push_back([&e, this, name] { e.unsubscribe(this, name); });
    }
    std::vector<std::string> entries;

private:
    std::vector<std::function<void()>> unwatch_;
};

class LevelTest : public rbtest::EngineTest {
protected:
    eng::LogCapture log;

    // A tap at the button's centre, then one frame; fails when the tap would not reach it.
    ::testing::AssertionResult press(eng::Button* b) { return rbtest::tapAndFrame(engine, b, dt); }
    template <class R>
    ::testing::AssertionResult press(const R& ref) {
        return press(ref.get());
    }

    // Lines logged since the last clear, from the first equal to `from` on (empty when absent).
    std::vector<std::string> linesFrom(std::string_view from) const {
        auto t = log.texts();
        auto it = std::find(t.begin(), t.end(), from);
        return {it, t.end()};
    }
};

}  // namespace leveltest
