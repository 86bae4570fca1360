#pragma once
// The gate level's interface as a level scene lays it out: the panel with the system menu beside it, the
// row panels of a truth table, and the free-play half adder display.
#include <string>

#include "level_fixture.h"
#include "levels/SoloLogicUI.h"
#include "levels/SoloScore.h"
#include "levels/SoloScoreBit.h"
#include "menus/SceneSytem.h"

namespace leveltest {

// Children: 0 a box holding the reset button, 1 A, 2 B, 3 start, 4 next, 5 reset scene. The system menu
// (level `level`) is the panel's sibling.
inline rb::SoloLogicUI& gatePanel(eng::GameObject& canvas, bool openReset = true, int level = 4) {
    auto& sysObj = rect(canvas, "SceneSytem", {0, 500}, {10, 10});
    sysObj.addComponent<rb::SceneSytem>().setSceneNumber = level;
    auto& p = rect(canvas, "Panel", {0, -300}, {1800, 300});
    auto& ui = p.addComponent<rb::SoloLogicUI>();
    ui.openReset = openReset;
    auto& box = rect(p, "ResetBox", {-750, 0}, {200, 200});
    button(box, "Reset", {0, 0});
    button(p, "A", {-450, 0});
    button(p, "B", {-300, 0});
    button(p, "Start", {-150, 0});
    button(p, "Next", {300, 0});
    button(p, "ResetScene", {450, 0});
    p.editorSetupAll();
    return ui;
}

// A single-output row: children 0 backdrop, 1 expected output, 2 right mark, 3 wrong mark, 4 A, 5 B,
// 6 and 7 covers.
inline rb::SoloScoreBit& rowPanel(eng::GameObject& parent, const std::string& name, rb::Row expected) {
    auto& go = parent.createChild(name);
    auto& row = go.addComponent<rb::SoloScoreBit>();
    row.setResult = std::move(expected);
    for (const char* part : {"Back", "Out", "Right", "Wrong", "A", "B", "CoverA", "CoverB"}) {
        auto& child = go.createChild(part);
        child.addComponent<eng::Image>().color = {0.5f, 0.5f, 0.5f, 1};
    }
    go.editorSetupAll();
    return row;
}

// A half adder row: images 1 A, 2 B, 3 sum, 4 carry (each with its digit), 5 wrong, 6 right; text 4 the
// value.
inline rb::SoloScoreBitHalf& halfRowPanel(eng::GameObject& parent, const std::string& name,
                                          rb::Row expected) {
    auto& go = parent.createChild(name);
    auto& row = go.addComponent<rb::SoloScoreBitHalf>();
    row.setResult = std::move(expected);
    go.createChild("Back").addComponent<eng::Image>();
    for (const char* part : {"A", "B", "Sum", "Carry"}) {
        auto& child = go.createChild(part);
        child.addComponent<eng::Image>();
        child.createChild("Digit").addComponent<eng::Text>().text = "x";
    }
    go.createChild("Wrong").addComponent<eng::Image>();
    go.createChild("Right").addComponent<eng::Image>();
    go.createChild("Value").addComponent<eng::Text>();
    go.editorSetupAll();
    return row;
}

}  // namespace leveltest
