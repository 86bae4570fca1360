#pragma once
// MainUI: the main menu. Five main buttons (start, level list, exit, cancel exit, confirm exit) and a
// list of level buttons, one per row of the level catalogue; every level is open.
#include <vector>

#include "eng/component.h"
#include "eng/event.h"
#include "eng/object.h"
#include "present/ILocalized.h"
#include "shell/LevelCatalogue.h"

namespace eng {
class Button;
class GameObject;
}  // namespace eng

namespace rb {

class MainUI : public eng::Component, public ILocalized {
    RB_COMPONENT(MainUI)
public:
    static constexpr int kMainButtons = 5;
    static constexpr int kLevelButtons = kLevelCount;
    // Editor layout: each level button sits this far below the one before it.
    static constexpr float kLevelStep = 150.0f;

    std::vector<eng::Ref<eng::Button>>
        mainBtn;  // 0 start, 1 level list, 2 exit, 3 cancel exit, 4 confirm exit
    std::vector<eng::Ref<eng::Button>> sclectBtn;  // button n starts level n
    eng::Ref<eng::GameObject> ExitPanel;           // parent of main button 3
    eng::Ref<eng::GameObject> selectPanel;         // parent of level button 0
    eng::Event<> SoundHit;
    eng::Event<> SoundPage;

    void start() override;
    void update() override;
    // The level buttons' names.
    void ReloadTexts() override;
    void editorSetup() override;
    void reflect(eng::Reflector& r) override;

    void OnClickMainButton(int v);
    void OnClickSclectButton(int v);
    void StartPlay();
    void SelectMenu();
    void ExitGamePlane();
    void CancelExit();
    void ExitGameAction();
    void OnClickSound(int x);
};

}  // namespace rb
