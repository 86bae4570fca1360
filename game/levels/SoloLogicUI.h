#pragma once
// SoloLogicUI: the panel of every gate level, the half adder levels and the first lesson. It holds the
// inputs A and B (tiles 1 and 2), turns presses into the level signals below, re-enables itself when a
// run ends and leads on to the next truth table or the next level when a table is complete.
#include <array>

#include "eng/event.h"
#include "eng/object.h"
#include "levels/BitByte.h"
#include "levels/GateLevel.h"

namespace rb {

class SoloLogicUI : public BitByte {
    RB_COMPONENT(SoloLogicUI)
public:
    eng::Ref<eng::Button> resetBtu;
    eng::Ref<eng::Button> A_Btu;
    eng::Ref<eng::Button> B_Btu;
    eng::Ref<eng::Button> startBtu;
    eng::Ref<eng::Button> nextSceneBtu;
    eng::Ref<eng::Button> resetSceneBtu;
    std::array<eng::Ref<eng::Shadow>, 4> btuShadow;  // A, B, start, reset
    bool openReset = true;                           // the reset button stays usable during a run
    bool a = false;
    bool b = false;
    bool haveMinScene = false;  // the last completed table had a further table after it

    static inline eng::Event<bool, bool> InputEvent;  // inputs changed, or start pressed
    static inline eng::Event<> ResetEvent;
    static inline eng::Event<> StartEvent;
    static inline eng::Event<> ResetScene;  // truth tables back to the first

    // After the controller, the scoring and the row panels: its start-up raises the first reset.
    int executionOrder() const override { return startOrder::kPanel; }
    void start() override;
    void editorSetup() override;
    void reflect(eng::Reflector& r) override;

    void ResetThePass() override;
    void OnClickResetScene();
    void OnClickA();
    void OnClickB();
    void OnClickStart();
    void PassEndAction();
    void SceneEndAction(bool x);
    void OnClickNextScene();
    void NextScene();
    void ClearAllEvent();
    using BitByte::ButtonInteractable;
    void ButtonInteractable(bool x);
    void OnClickSoundInput(bool, bool);
    void OnClickSound(int x);

    // Runs on the scene-flow ClearEvents: takes this panel's handlers out of every event.
    void OnClearEvents();
};

}  // namespace rb
