/*
 * Builds interface widgets by layering: a rectangle becomes a panel when it gets an image, and a
 * panel becomes a button when it gets a button, a shadow and a label child. Text is either given
 * directly or bound to a table key by a second component on the same object. Labels and tiles are
 * made transparent to presses, so a press lands on the button or panel beneath them.
 */
#include "ui_kit.h"

#include "eng/game_object.h"
#include "eng/scene.h"
#include "eng/ui/ui.h"
#include "present/ChineseTextOne.h"

namespace rb::scenes {

// Canvases with a higher sorting order lie in front; the settings panel uses 20 to cover those
// left at the default 0.
eng::GameObject& makeCanvas(eng::Scene& scene, const std::string& name, int sortingOrder) {
    auto& go = scene.createObject(name);
    auto& c = go.addComponent<eng::Canvas>();
    c.referenceResolution = {1920, 1080};
    c.sortingOrder = sortingOrder;
    return go;
}

eng::GameObject& makeRect(eng::GameObject& parent, const std::string& name, eng::Vec2 pos, eng::Vec2 size,
                          eng::Vec2 anchor) {
    auto& go = parent.createChild(name);
    auto& rt = go.addComponent<eng::RectTransform>();
    // With both anchors on one point the rectangle doesn't stretch with its parent, so sizeDelta
    // is its actual size.
    rt.anchorMin = rt.anchorMax = anchor;
    rt.sizeDelta = size;
    rt.setAnchoredPosition(pos);
    return go;
}

eng::GameObject& makeFill(eng::GameObject& parent, const std::string& name) {
    auto& go = parent.createChild(name);
    go.addComponent<eng::RectTransform>().stretchToParent();
    return go;
}

eng::GameObject& makePanel(eng::GameObject& parent, const std::string& name, eng::Vec2 pos, eng::Vec2 size,
                           eng::Color color, eng::Vec2 anchor) {
    auto& go = makeRect(parent, name, pos, size, anchor);
    go.addComponent<eng::Image>().color = color;
    return go;
}

eng::Text& makeLabel(eng::GameObject& parent, const std::string& name, eng::Vec2 pos, eng::Vec2 size,
                     const std::string& text, int fontSize, eng::Color color) {
    auto& go = makeRect(parent, name, pos, size);
    auto& t = go.addComponent<eng::Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.color = color;
    // A label never takes a press from the button or panel it lies on.
    t.raycastTarget = false;
    return t;
}

eng::Button& makeButton(eng::GameObject& parent, const std::string& name, eng::Vec2 pos, eng::Vec2 size,
                        eng::Color face, eng::Vec2 anchor) {
    // The face image is on the button's own object, and the label fills it without taking presses.
    // The label has no text until the caller sets it or binds a key.
    auto& go = makePanel(parent, name, pos, size, face, anchor);
    auto& b = go.addComponent<eng::Button>();
    auto& shadow = go.addComponent<eng::Shadow>();
    shadow.distance = {4, -4};
    auto& labelObj = makeFill(go, "Label");
    auto& t = labelObj.addComponent<eng::Text>();
    t.fontSize = 48;
    t.color = palette::kInk;
    t.raycastTarget = false;
    return b;
}

void fromTable(eng::Text& label, const std::string& key) {
    auto& c = label.gameObject().addComponent<ChineseTextOne>();
    c.key = key;
    // Runs after the key is set, so the set-up works with the right entry.
    c.editorSetup();
}

eng::Text& labelOf(eng::Button& button) {
    // Finds the label by its child name, so it works only on buttons from makeButton, and renaming
    // that child there breaks it here.
    return *button.gameObject().find("Label")->getComponent<eng::Text>();
}

eng::Text& tableLabel(eng::GameObject& parent, const std::string& name, eng::Vec2 pos, eng::Vec2 size,
                      const std::string& key, int fontSize, eng::Color color) {
    eng::Text& t = makeLabel(parent, name, pos, size, "", fontSize, color);
    fromTable(t, key);
    return t;
}

eng::GameObject& makeTile(eng::GameObject& parent, const std::string& name, eng::Vec2 pos, eng::Vec2 size,
                          eng::Color color) {
    auto& go = makePanel(parent, name, pos, size, color);
    // makePanel has just added the image, so the lookup finds it.
    go.getComponent<eng::Image>()->raycastTarget = false;
    return go;
}

}  // namespace rb::scenes
