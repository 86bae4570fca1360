#pragma once
// The settings panel on a canvas of its own above everything but the consent dialog, opened by a
// button the caller has placed (the main menu's, or the one in a level's system menu).
namespace eng {
class Button;
class Scene;
}  // namespace eng

namespace rb {
class SettingsPanel;
namespace scenes {

SettingsPanel& makeSettingsPanel(eng::Scene& scene, eng::Button& openButton);

}  // namespace scenes
}  // namespace rb
