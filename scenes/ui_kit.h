#pragma once
// Widget builders for the scenes' interfaces: canvases, panels, labels and buttons laid out in the
// 1920x1080 reference canvas. Sizes are in canvas units; positions are the widget centre relative to its
// anchor point in the parent (the parent's centre unless an anchor is given).
#include <string>

#include "eng/math.h"

namespace eng {
class Button;
class GameObject;
class Scene;
class Text;
}  // namespace eng

namespace rb::scenes {

// The smallest screen we lay out for is a 16:9 phone held sideways under the banner: about 0.31 CSS px a
// unit. A child's finger needs 44 px and 8 px between targets there; text needs 12 px, reading 14.
inline constexpr float kMinTarget = 150;
inline constexpr float kMinGap = 30;
inline constexpr int kMinText = 40;
inline constexpr int kBodyText = 46;
// Big enough for a child's finger on a phone held sideways.
inline constexpr eng::Vec2 kButtonSize{520, kMinTarget};
// The centre of a row of buttons along the top edge, a finger's gap under it (and under the banner).
inline constexpr float kTopRowY = -(kMinGap + kMinTarget / 2);
// At the large text size a top-row button grows up as far as down: moved down by that much (its
// largeTextShift), it keeps the gap under the banner.
inline constexpr float kTopRowLargeDrop = -kMinTarget * 0.25f / 2;

namespace palette {
inline constexpr eng::Color kBackdrop{0.42f, 0.47f, 0.55f, 1.0f};
inline constexpr eng::Color kPanel{0.93f, 0.94f, 0.96f, 1.0f};
inline constexpr eng::Color kShade{0.0f, 0.0f, 0.0f, 0.6f};
inline constexpr eng::Color kButton{0.98f, 0.78f, 0.25f, 1.0f};
inline constexpr eng::Color kQuiet{0.72f, 0.76f, 0.82f, 1.0f};
inline constexpr eng::Color kInk{0.08f, 0.08f, 0.10f, 1.0f};
inline constexpr eng::Color kLight{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr eng::Color kGo{0.36f, 0.78f, 0.42f, 1.0f};      // the button that starts a run
inline constexpr eng::Color kTileIdle{0.5f, 0.5f, 0.5f, 1.0f};   // a bit tile before it shows a bit
inline constexpr eng::Color kBubble{1.0f, 0.97f, 0.84f, 0.97f};  // guide, tip and narrator panels
}  // namespace palette

eng::GameObject& makeCanvas(eng::Scene& scene, const std::string& name, int sortingOrder = 0);
// An object with a rectangle and nothing drawn.
eng::GameObject& makeRect(eng::GameObject& parent, const std::string& name, eng::Vec2 pos, eng::Vec2 size,
                          eng::Vec2 anchor = {0.5f, 0.5f});
// An object that fills its parent.
eng::GameObject& makeFill(eng::GameObject& parent, const std::string& name);
// A filled rectangle; shade panels catch presses so that nothing under them is clicked.
eng::GameObject& makePanel(eng::GameObject& parent, const std::string& name, eng::Vec2 pos, eng::Vec2 size,
                           eng::Color color, eng::Vec2 anchor = {0.5f, 0.5f});
eng::Text& makeLabel(eng::GameObject& parent, const std::string& name, eng::Vec2 pos, eng::Vec2 size,
                     const std::string& text, int fontSize, eng::Color color = palette::kInk);
// A button with a "Label" child filling it; the label's text is given or comes from the table by key.
eng::Button& makeButton(eng::GameObject& parent, const std::string& name, eng::Vec2 pos, eng::Vec2 size,
                        eng::Color face = palette::kButton, eng::Vec2 anchor = {0.5f, 0.5f});
// Fills the label from the text table when the scene starts.
void fromTable(eng::Text& label, const std::string& key);
// The label inside a button.
eng::Text& labelOf(eng::Button& button);
// A label whose text comes from the table by key.
eng::Text& tableLabel(eng::GameObject& parent, const std::string& name, eng::Vec2 pos, eng::Vec2 size,
                      const std::string& key, int fontSize, eng::Color color = palette::kLight);
// A coloured rectangle that never takes a press (tiles, backdrops); the button it lies on does.
eng::GameObject& makeTile(eng::GameObject& parent, const std::string& name, eng::Vec2 pos, eng::Vec2 size,
                          eng::Color color);

}  // namespace rb::scenes
