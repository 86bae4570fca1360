// [UI][Focus] keyboard focus: reading order over the pressable buttons, Tab and the arrows, Enter and
// Space pressing through the click path, the ring shown only after a key, a dialog's shade keeping the
// focus in and handing it back when it closes.
#include <map>
#include <string>
#include <vector>

#include "eng/ui/ui.h"
#include "test_support.h"

namespace {

using eng::Button;
using eng::GameObject;
using eng::Key;
using eng::PointerEvent;
using eng::RectTransform;
using eng::UISystem;
using eng::Vec2;

// A menu of two rows (one button a little off the row's line, one locked, one hidden) and a dialog,
// closed at first, whose full-screen shade catches every press outside its two buttons.
class Focus : public rbtest::EngineTest {
protected:
    std::map<std::string, Button*> buttons;
    std::vector<std::string> clicks;
    GameObject* dialog = nullptr;

    GameObject& widget(GameObject& parent, const std::string& name, Vec2 pos, Vec2 size) {
        auto& go = parent.createChild(name);
        auto& rt = go.addComponent<RectTransform>();
        rt.sizeDelta = size;
        rt.setAnchoredPosition(pos);
        go.addComponent<eng::Image>();
        return go;
    }
    Button& button(GameObject& parent, const std::string& name, Vec2 pos) {
        auto& b = widget(parent, name, pos, {200, 100}).addComponent<Button>();
        b.onClick.subscribe([this, name] { clicks.push_back(name); });
        buttons[name] = &b;
        return b;
    }

    void SetUp() override {
        scene([this](eng::Scene& s) {
            auto& menu = s.createObject("Menu");
            menu.addComponent<eng::Canvas>();
            // Listed out of reading order on purpose.
            button(menu, "About", {400, 0});
            button(menu, "Levels", {0, 320});
            button(menu, "Play", {-400, 300});
            button(menu, "Quit", {400, 300});
            button(menu, "Help", {-400, 0});
            button(menu, "Locked", {0, 0}).interactable = false;
            button(menu, "Gone", {0, -300}).gameObject().setActive(false);

            auto& top = s.createObject("Dialog");
            top.addComponent<eng::Canvas>().sortingOrder = 1;
            widget(top, "Shade", {0, 0}, {0, 0}).getComponent<RectTransform>()->stretchToParent();
            button(top, "Yes", {-150, -300});
            button(top, "No", {150, -300});
            top.setActive(false);
            dialog = &top;
        });
        frame();
    }

    void key(Key k, bool shift = false) {
        if (shift) engine.queueKey(Key::Shift, true);
        engine.queueKey(k, true);
        frame();
        engine.queueKey(k, false);
        if (shift) engine.queueKey(Key::Shift, false);
        frame();
    }
    std::string focusName() {
        Button* b = UISystem::focused();
        return b ? b->gameObject().name() : "";
    }
    std::vector<std::string> order() {
        std::vector<std::string> out;
        for (Button* b : UISystem::focusOrder()) out.push_back(b->gameObject().name());
        return out;
    }
    void tap(const std::string& name) {
        Vec2 at = UISystem::screenCenter(*buttons.at(name));
        engine.queuePointer({PointerEvent::Kind::Down, at, 0, 0});
        engine.queuePointer({PointerEvent::Kind::Up, at, 0, 0});
        frame();
    }
};

TEST_F(Focus, TabAndShiftTabStepThroughThePressableButtonsInReadingOrder) {
    using V = std::vector<std::string>;
    EXPECT_EQ(order(), (V{"Play", "Levels", "Quit", "Help", "About"}));
    EXPECT_EQ(focusName(), "");
    EXPECT_FALSE(UISystem::focusVisible());

    V seen;
    for (int i = 0; i < 6; ++i) {
        key(Key::Tab);
        seen.push_back(focusName());
    }
    EXPECT_EQ(seen, (V{"Play", "Levels", "Quit", "Help", "About", "Play"}));  // round again
    EXPECT_TRUE(UISystem::focusVisible());
    key(Key::Tab, true);
    EXPECT_EQ(focusName(), "About");  // back across the start
    key(Key::Tab, true);
    EXPECT_EQ(focusName(), "Help");
    EXPECT_TRUE(clicks.empty());

    // From no focus, Shift+Tab starts at the end.
    UISystem::focus(nullptr);
    key(Key::Tab, true);
    EXPECT_EQ(focusName(), "About");
}

// Lists that stand side by side are read one column after the other, where every column holds two or
// more buttons or a panel of them; a lone button in a column, or columns sharing no height, keep the
// reading order of rows.
TEST_F(Focus, ListsSideBySideAreReadOneColumnAfterTheOther) {
    using V = std::vector<std::string>;
    struct Place {
        const char* panel;  // "": on the canvas
        const char* name;
        Vec2 at;
    };
    struct Case {
        const char* what;
        std::vector<Place> places;
        V order;
    };
    const Case cases[] = {
        {"two lists of three",
         {{"", "L1", {-300, 200}},
          {"", "R1", {300, 200}},
          {"", "L2", {-300, 50}},
          {"", "R2", {300, 50}},
          {"", "L3", {-300, -100}},
          {"", "R3", {300, -100}}},
         {"L1", "L2", "L3", "R1", "R2", "R3"}},
        {"a list beside a panel",
         {{"", "A", {-400, 200}},
          {"", "B", {-400, 0}},
          {"Panel", "P1", {200, 100}},
          {"Panel", "P2", {450, 100}}},
         {"A", "B", "P1", "P2"}},
        {"a lone button beside a list",
         {{"", "A", {-300, 200}}, {"", "B", {-300, 0}}, {"", "Lone", {300, 200}}},
         {"A", "Lone", "B"}},
        {"columns sharing no height",
         {{"", "A", {-300, -100}}, {"", "B", {-300, -250}}, {"", "C", {300, 400}}, {"", "D", {300, 250}}},
         {"C", "D", "A", "B"}},
        {"a single row", {{"", "A", {-400, 0}}, {"", "B", {0, 0}}, {"", "C", {400, 0}}}, {"A", "B", "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene([&](eng::Scene& s) {
            auto& canvas = s.createObject("Canvas");
            canvas.addComponent<eng::Canvas>();
            GameObject* panel = nullptr;
            for (const Place& p : c.places) {
                GameObject* parent = &canvas;
                if (*p.panel) {
                    if (!panel) {
                        panel = &canvas.createChild(p.panel);
                        panel->addComponent<RectTransform>().stretchToParent();
                    }
                    parent = panel;
                }
                button(*parent, p.name, p.at);
            }
        });
        frame();
        EXPECT_EQ(order(), c.order);
    }
}

TEST_F(Focus, ArrowsGoToTheNearestButtonThatWay) {
    struct Case {
        const char* from;
        Key arrow;
        const char* to;
    };
    const std::vector<Case> cases = {
        {"Play", Key::Right, "Levels"}, {"Levels", Key::Right, "Quit"},
        {"Quit", Key::Down, "About"},   {"About", Key::Left, "Help"},  // past the locked one
        {"Help", Key::Up, "Play"},      {"Play", Key::Left, "Play"},   // nothing there: it stays
        {"Levels", Key::Up, "Levels"},
    };
    for (const Case& c : cases) {
        UISystem::focus(buttons.at(c.from));
        key(c.arrow);
        EXPECT_EQ(focusName(), c.to) << c.from << " " << eng::keyName(c.arrow);
    }
    EXPECT_TRUE(UISystem::focusVisible());
    EXPECT_TRUE(clicks.empty());
}

TEST_F(Focus, EnterAndSpacePressOnlyWhatTheRingShowsAndATapHidesIt) {
    // A button focused by a tap has no ring: Enter first shows it, the next Enter presses.
    tap("Quit");
    EXPECT_EQ(clicks, std::vector<std::string>{"Quit"});
    EXPECT_EQ(focusName(), "Quit");
    EXPECT_FALSE(UISystem::focusVisible());
    key(Key::Space);  // the game's own key while no ring shows
    EXPECT_EQ(clicks.size(), 1u);
    key(Key::Return);
    EXPECT_TRUE(UISystem::focusVisible());
    EXPECT_EQ(clicks.size(), 1u);
    key(Key::Return);
    key(Key::Right);
    key(Key::Right);  // nothing right of Quit
    engine.queueKey(Key::Space, true);
    frame();
    EXPECT_TRUE(UISystem::keyTaken(Key::Space));
    engine.queueKey(Key::Space, false);
    frame();
    EXPECT_FALSE(UISystem::keyTaken(Key::Space));
    EXPECT_EQ(clicks, (std::vector<std::string>{"Quit", "Quit", "Quit"}));

    // A finger press hides the ring; the focus moves to what it pressed.
    tap("Help");
    EXPECT_FALSE(UISystem::focusVisible());
    EXPECT_EQ(focusName(), "Help");
    // A button that stops being pressable is not pressed by a key.
    key(Key::Return);
    buttons.at("Help")->interactable = false;
    key(Key::Return);
    EXPECT_EQ(clicks.back(), "Help");
    EXPECT_EQ(clicks.size(), 4u);
}

TEST_F(Focus, ADialogKeepsTheFocusInsideAndClosingItReturnsIt) {
    using V = std::vector<std::string>;
    key(Key::Tab);
    key(Key::Tab);
    ASSERT_EQ(focusName(), "Levels");
    dialog->setActive(true);
    EXPECT_EQ(order(), (V{"Yes", "No"}));  // the shade covers the menu
    EXPECT_EQ(focusName(), "");
    V seen;
    for (int i = 0; i < 3; ++i) {
        key(Key::Tab);
        seen.push_back(focusName());
    }
    EXPECT_EQ(seen, (V{"Yes", "No", "Yes"}));
    key(Key::Up);
    EXPECT_EQ(focusName(), "Yes");  // the menu above is out of reach
    buttons.at("No")->onClick.subscribe([this] { dialog->setActive(false); });
    key(Key::Right);
    key(Key::Return);
    EXPECT_EQ(clicks, V{"No"});
    EXPECT_EQ(focusName(), "Levels");
    EXPECT_TRUE(UISystem::focusVisible());

    // A scene change leaves nothing to return to.
    dialog->setActive(true);
    scene([](eng::Scene& s) { s.createObject("Empty"); });
    frame();
    EXPECT_EQ(focusName(), "");
    EXPECT_TRUE(UISystem::focusOrder().empty());
    key(Key::Tab);
    key(Key::Return);
    EXPECT_EQ(focusName(), "");
}

}  // namespace
