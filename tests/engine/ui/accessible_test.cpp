// [UI][Accessible] what a screen reader is given: each pressable button with its name (its own, or the
// texts on it), grouped by its panel, only the modal panel's while one covers the screen; and the
// spoken status reaching a listener only.
#include <map>
#include <string>
#include <vector>

#include "eng/announce.h"
#include "eng/ui/ui.h"
#include "test_support.h"

namespace {

using eng::Button;
using eng::GameObject;
using eng::RectTransform;
using eng::Vec2;

// The scene starts with the modal panel already open: one canvas of four buttons lies under a
// second whose shade fills the screen and holds two more. A test that needs the lower buttons
// reachable must first deactivate the shade.
class Accessible : public rbtest::EngineTest {
protected:
    // Filled by button() under the object's name, so a second button of the same name would
    // replace the first here.
    std::map<std::string, Button*> buttons;
    eng::AccessiblePanel* dialog = nullptr;
    GameObject* shade = nullptr;

    GameObject& widget(GameObject& parent, const std::string& name, Vec2 pos, Vec2 size) {
        auto& go = parent.createChild(name);
        auto& rt = go.addComponent<RectTransform>();
        rt.sizeDelta = size;
        rt.setAnchoredPosition(pos);
        return go;
    }
    // The label is no raycast target, so a hit test at the button's centre meets the button's own
    // image. Passing false for shown deactivates the label's whole object, not just its text
    // component.
    eng::Text& text(GameObject& parent, const std::string& s, bool shown = true) {
        auto& go = widget(parent, "Label", {0, 0}, {100, 40});
        auto& t = go.addComponent<eng::Text>();
        t.text = s;
        t.raycastTarget = false;
        go.setActive(shown);
        return t;
    }
    Button& button(GameObject& parent, const std::string& name, Vec2 pos) {
        auto& go = widget(parent, name, pos, {200, 100});
        go.addComponent<eng::Image>();
        auto& b = go.addComponent<Button>();
        buttons[name] = &b;
        return b;
    }

    void SetUp() override {
        scene([this](eng::Scene& s) {
            auto& main = s.createObject("Main");
            main.addComponent<eng::Canvas>();
            // The stray spaces and the line break are deliberate: the name must come out as "Play
            // now".
            text(button(main, "Play", {-600, 300}).gameObject(), "  Play\nnow ");
            auto& tile = button(main, "Tile", {-200, 300});
            text(tile.gameObject(), "0");
            text(tile.gameObject(), "A");
            text(tile.gameObject(), "hidden", false);
            auto& mark = button(main, "Mark", {200, 300});
            text(mark.gameObject(), "=");
            mark.accessibleName = "Menu";
            button(main, "Off", {600, 300}).interactable = false;

            auto& top = s.createObject("Top");
            // Sorts the dialog's canvas above Main, which keeps the default order, so the shade
            // covers Main's buttons.
            top.addComponent<eng::Canvas>().sortingOrder = 5;
            shade = &widget(top, "Shade", {0, 0}, {0, 0});
            shade->getComponent<RectTransform>()->stretchToParent();
            shade->addComponent<eng::Image>();
            dialog = &shade->addComponent<eng::AccessiblePanel>();
            dialog->title = &text(*shade, "Your\nPrivacy");
            dialog->modal = true;
            text(button(*shade, "Sure", {300, -300}).gameObject(), "I Agree");
            text(button(*shade, "Cancel", {-300, -300}).gameObject(), "No Thanks");
        });
    }
};

// The panel is open throughout, so Play, Tile and Mark get their names even while the shade covers
// them.
TEST_F(Accessible, NamesAreTheButtonsOwnOrTheTextsShownOnThem) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Play", "Play now"},  // one line, trimmed
        {"Tile", "0, A"},      // every text shown, in hierarchy order; a hidden one is not read
        {"Mark", "Menu"},      // its own name over the mark it shows
        {"Sure", "I Agree"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(eng::accessibleNameOf(*buttons[name]), expected) << name;
}

TEST_F(Accessible, AModalPanelKeepsTheReaderInsideUntilItCloses) {
    // Asks for the list anew on each call, so it reflects the shade's state at that moment.
    auto names = [] {
        std::vector<std::string> out;
        for (const auto& n : eng::accessibleButtons()) out.push_back(n.name);
        return out;
    };
    auto nodes = eng::accessibleButtons();
    // Six buttons exist, but only Sure and Cancel sit under the modal panel.
    ASSERT_EQ(nodes.size(), 2u);
    for (const auto& n : nodes) {
        EXPECT_EQ(n.panel, dialog);
        EXPECT_GT(n.rect.width(), 0);
    }
    EXPECT_EQ(dialog->titleText(), "Your Privacy");

    // Takes the panel and its two buttons out together; of Main's four, Off is not interactable,
    // which leaves three.
    shade->setActive(false);
    EXPECT_EQ(names(), (std::vector<std::string>{"Play now", "0, A", "Menu"}));  // not the one that is off
    for (const auto& n : eng::accessibleButtons()) EXPECT_EQ(n.panel, nullptr);
}

// The hook outlives a single call, so the test starts by checking that none is set and ends with
// it cleared.
TEST(Announce, ReachesOnlyAListenerAndNeverWithNothingToSay) {
    EXPECT_FALSE(eng::announcing());
    eng::announce("nobody hears this");  // no listener: nothing happens
    std::vector<std::string> heard;
    eng::setAnnounceHook([&](const std::string& s) { heard.push_back(s); });
    EXPECT_TRUE(eng::announcing());
    eng::announce("A 1, B 1, out 1: right!");
    eng::announce("");
    // The hook holds a reference to the local list, so it has to go before the test returns.
    eng::setAnnounceHook(nullptr);
    eng::announce("gone");
    // Of four announcements one arrives: the first came before the hook, the third was empty, the
    // last came after removal.
    EXPECT_EQ(heard, std::vector<std::string>{"A 1, B 1, out 1: right!"});
    EXPECT_FALSE(eng::announcing());
}

}  // namespace
