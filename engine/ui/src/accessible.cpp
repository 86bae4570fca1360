/*
 * Lists the buttons that can be pressed right now, with a spoken name, screen rectangle and
 * enclosing panel for each. The list comes from UISystem::focusOrder, so it runs in Tab order and
 * leaves out covered, disabled and off-screen buttons. Names and panel titles are both flattened
 * to one line.
 */
#include "eng/ui/accessible.h"

#include "eng/game_object.h"
#include "eng/ui/ui_system.h"
#include "eng/ui/widgets.h"

namespace eng {

namespace {

// One line, no white space at either end.
std::string oneLine(const std::string& s) {
    std::string out;
    for (char c : s) {
        const bool space = c == '\n' || c == '\r' || c == '\t' || c == ' ';
        // Skips leading white space and any after a space already written: " A\n\n B " becomes "A
        // B " here, and the loop below trims the end.
        if (space && (out.empty() || out.back() == ' ')) continue;
        out += space ? ' ' : c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

}  // namespace

std::string AccessiblePanel::titleText() const {
    const Text* t = title.get();
    return t ? oneLine(t->text) : std::string();
}

std::string accessibleNameOf(const Button& b) {
    if (!b.accessibleName.empty()) return oneLine(b.accessibleName);
    std::string name;
    for (const Text* t : b.gameObject().getComponentsInChildren<Text>(false)) {
        if (!t->enabled()) continue;
        std::string line = oneLine(t->text);
        // A blank label must not add a stray comma.
        if (line.empty()) continue;
        if (!name.empty()) name += ", ";
        name += line;
    }
    return name;
}

std::vector<AccessibleButton> accessibleButtons() {
    std::vector<AccessibleButton> out;
    for (Button* b : UISystem::focusOrder()) {
        AccessibleButton node;
        node.button = b;
        // The nearest enabled panel wins, starting at the button's own object; disabled ones are
        // passed over.
        for (GameObject* go = &b->gameObject(); go && !node.panel; go = go->parent())
            if (auto* p = go->getComponent<AccessiblePanel>(); p && p->enabled()) node.panel = p;
        node.name = accessibleNameOf(*b);
        if (auto* rt = b->gameObject().getComponent<RectTransform>()) node.rect = rt->screenRect();
        out.push_back(std::move(node));
    }
    return out;
}

}  // namespace eng
