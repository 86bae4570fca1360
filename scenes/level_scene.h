#pragma once
// The skeleton every level scene starts from: a camera, the level's canvas, the registry object that
// publishes GetMaterial, Setting and TextManager before anything in the scene starts, and the system
// menu (SceneSytem) on a canvas of its own above the level's interface.
//
//   void buildAndLevel(eng::Scene& s, int number) {
//       LevelScene level = makeLevelScene(s, number);
//       ... place the machine and its panels on *level.canvas ...
//   }
#include "eng/scene.h"

namespace eng {
class Button;
class Camera;
class GameObject;
}  // namespace eng

namespace rb {

class GetMaterial;
class SceneSytem;
class Setting;

namespace scenes {

struct LevelScene {
    eng::Camera* camera = nullptr;
    eng::GameObject* canvas = nullptr;    // the level's own interface goes here
    eng::GameObject* registry = nullptr;  // MatManager, GetMaterial, Setting, TextManager
    GetMaterial* materials = nullptr;     // filled with the shared ball template and bit materials
    Setting* setting = nullptr;
    SceneSytem* system = nullptr;
    eng::Button* viewReset = nullptr;  // brings the machine back into view; a level may move it
};

// The registry object alone (the main menu has one too).
eng::GameObject& makeRegistry(eng::Scene& scene);

// Level `level` of the catalogue, in its scene levelScene(level). closeJump hides the next-level button
// in this level; the last level never shows it.
LevelScene makeLevelScene(eng::Scene& scene, int level, bool closeJump = false);

// A level that is not built yet: the skeleton and a line saying so.
eng::SceneBuilder placeholderLevel(int level);

}  // namespace scenes
}  // namespace rb
