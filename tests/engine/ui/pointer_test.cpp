// [UI][Pointer] hit testing (topmost, covered, hidden, not interactable, disabled) and clicks by tap and
// by separate down and up frames, with the scripted-play helpers agreeing with the real hit test.
#include <map>
#include <string>
#include <vector>

#include "eng/ui/ui.h"
#include "test_support.h"

namespace {

using eng::Button;
using eng::GameObject;
using eng::PointerEvent;
using eng::RectTransform;
using eng::UISystem;
using eng::Vec2;

// One canvas of buttons in a row at the top and a row at the bottom, plus an overlay canvas that sorts
// above the main one although it comes first in the hierarchy.
class Pointer : public rbtest::EngineTest {
protected:
    std::map<std::string, Button*> buttons;
    std::vector<std::string> clicks;

    GameObject& widget(GameObject& parent, const std::string& name, Vec2 pos, Vec2 size) {
        auto& go = parent.createChild(name);
        auto& rt = go.addComponent<RectTransform>();
        rt.sizeDelta = size;
        rt.setAnchoredPosition(pos);
        return go;
    }
    Button& button(GameObject& parent, const std::string& name, Vec2 pos) {
        auto& go = widget(parent, name, pos, {200, 100});
        go.addComponent<eng::Image>();
        auto& b = go.addComponent<Button>();
        b.onClick.subscribe([this, name] { clicks.push_back(name); });
        buttons[name] = &b;
        return b;
    }

    void SetUp() override {
        scene([this](eng::Scene& s) {
            auto& overlay = s.createObject("Overlay");
            overlay.addComponent<eng::Canvas>().sortingOrder = 1;
            button(overlay, "Top", {200, -300});

            auto& main = s.createObject("Main");
            main.addComponent<eng::Canvas>();
            auto& a = button(main, "A", {-600, 300});
            auto& label = widget(a.gameObject(), "Label", {0, 0}, {0, 0});
            label.getComponent<RectTransform>()->stretchToParent();
            label.addComponent<eng::Text>().text = "A";

            button(main, "B", {-200, 300});
            widget(main, "Cover", {-200, 300}, {300, 150}).addComponent<eng::Image>();
            button(main, "C", {200, 300}).gameObject().setActive(false);
            button(main, "D", {600, 300}).interactable = false;
            button(main, "E", {-600, -300}).setEnabled(false);
            button(main, "Low", {200, -300});
            button(main, "G", {-200, -300});
            widget(main, "Glass", {-200, -300}, {400, 200}).addComponent<eng::Image>().raycastTarget = false;
            button(main, "Q", {600, -300}).gameObject().getComponent<eng::Image>()->raycastTarget = false;
        });
    }

    void pointer(PointerEvent::Kind kind, Vec2 at, int id = 0) {
        PointerEvent e;
        e.kind = kind;
        e.position = at;
        e.id = id;
        engine.queuePointer(e);
    }
    void tap(Vec2 at, int id = 0) {
        pointer(PointerEvent::Kind::Down, at, id);
        pointer(PointerEvent::Kind::Up, at, id);
        frame();
    }
    Vec2 centre(const std::string& name) { return UISystem::screenCenter(*buttons.at(name)); }
};

struct HitCase {
    const char* button;
    const char* why;  // whyNotPressable
    std::vector<std::string> clicked;
};

TEST_F(Pointer, TapAtEachButtonsCentreClicksOnlyWhatIsOnTopAndPressable) {
    const std::vector<HitCase> cases = {
        {"A", "", {"A"}},               // the label on top of it routes to it
        {"B", "covered by Cover", {}},  // a later sibling covers it
        {"C", "hidden", {}},
        {"D", "not interactable", {}},
        {"E", "disabled", {}},
        {"Low", "covered by Top", {"Top"}},  // the overlay canvas sorts above
        {"G", "", {"G"}},                    // a graphic that is not a raycast target lets it through
        {"Q", "nothing to hit", {}},         // its own graphic is not a target
    };
    for (const auto& c : cases) {
        clicks.clear();
        EXPECT_EQ(UISystem::whyNotPressable(*buttons.at(c.button)), c.why) << c.button;
        tap(centre(c.button));
        EXPECT_EQ(clicks, c.clicked) << c.button;
    }
}

TEST_F(Pointer, ALabelInsideAButtonIsWhatIsHitAndTheButtonIsWhatIsClicked) {
    eng::Graphic* hit = UISystem::raycast(centre("A"));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->gameObject().name(), "Label");
    EXPECT_EQ(UISystem::buttonAt(centre("A")), buttons.at("A"));
    // Hiding the button hides its label too; showing it again makes it pressable again.
    buttons.at("A")->gameObject().setActive(false);
    tap(centre("A"));
    buttons.at("A")->gameObject().setActive(true);
    tap(centre("A"));
    EXPECT_EQ(clicks, std::vector<std::string>{"A"});
}

TEST_F(Pointer, DownAndUpInSeparateFramesClickOnlyWhenBothAreOnTheSameButton) {
    Button& a = *buttons.at("A");
    pointer(PointerEvent::Kind::Down, centre("A"));
    frame();
    EXPECT_TRUE(a.isPressed());
    EXPECT_EQ(a.currentLook(), a.pressedColor);
    frames(3);
    EXPECT_TRUE(clicks.empty());
    pointer(PointerEvent::Kind::Move, centre("G"));
    pointer(PointerEvent::Kind::Up, centre("A") + Vec2{50, 0});  // still inside A
    frame();
    EXPECT_EQ(clicks, std::vector<std::string>{"A"});
    EXPECT_FALSE(a.isPressed());
    EXPECT_EQ(a.currentLook(), a.normalColor);

    // Down on one button, up on another: neither clicks.
    clicks.clear();
    pointer(PointerEvent::Kind::Down, centre("A"));
    frame();
    pointer(PointerEvent::Kind::Up, centre("G"));
    frame();
    // A button that stops being interactable while held is not clicked on release.
    pointer(PointerEvent::Kind::Down, centre("G"));
    frame();
    buttons.at("G")->interactable = false;
    EXPECT_EQ(buttons.at("G")->currentLook(), buttons.at("G")->disabledColor);
    pointer(PointerEvent::Kind::Up, centre("G"));
    frame();
    // A press that began on a non-interactable button stays dead even if it becomes interactable.
    pointer(PointerEvent::Kind::Down, centre("D"));
    frame();
    EXPECT_FALSE(buttons.at("D")->isPressed());
    buttons.at("D")->interactable = true;
    pointer(PointerEvent::Kind::Up, centre("D"));
    frame();
    // An up with no down before it does nothing.
    pointer(PointerEvent::Kind::Up, centre("A"));
    frame();
    EXPECT_TRUE(clicks.empty());
}

TEST_F(Pointer, MouseAndTouchesTrackTheirOwnPresses) {
    pointer(PointerEvent::Kind::Down, centre("A"), 0);
    pointer(PointerEvent::Kind::Down, centre("G"), 1);
    frame();
    pointer(PointerEvent::Kind::Up, centre("G"), 1);
    frame();
    pointer(PointerEvent::Kind::Up, centre("A"), 0);
    frame();
    EXPECT_EQ(clicks, (std::vector<std::string>{"G", "A"}));
}

TEST_F(Pointer, ClicksFollowTheLayoutOnAnotherScreenAndScale) {
    engine.setScreenSize({1280, 1024});
    tap(centre("A"));
    // A mark popping in from zero scale cannot be pressed until it has grown.
    buttons.at("G")->transform().setLocalScale({0, 0, 1});
    Vec2 g = centre("G");
    EXPECT_EQ(UISystem::whyNotPressable(*buttons.at("G")), "nothing to hit");
    tap(g);
    buttons.at("G")->transform().setLocalScale({1, 1, 1});
    tap(g);
    EXPECT_EQ(clicks, (std::vector<std::string>{"A", "G"}));
}

TEST_F(Pointer, AHandlerThatHidesItsOwnButtonEndsThePressCleanly) {
    Button& a = *buttons.at("A");
    a.onClick.subscribe([&a] { a.gameObject().setActive(false); });
    tap(centre("A"));
    tap(centre("A"));
    EXPECT_EQ(clicks, std::vector<std::string>{"A"});
    EXPECT_EQ(UISystem::whyNotPressable(a), "hidden");
}

}  // namespace
