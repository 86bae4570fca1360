#pragma once
// Mission: the levels and the way between scenes; keeps the level last started and the highest level
// reached. Raises ClearEvents, the level-leaving event, before every scene change.
#include <cstdint>
#include <memory>

#include "eng/component.h"
#include "eng/event.h"
#include "eng/routine.h"
#include "shell/IStartUp.h"
#include "shell/LevelCatalogue.h"

namespace rb {

struct SaveData;

class Mission : public eng::Component, public IStartUp {
    RB_COMPONENT(Mission)
public:
    std::int32_t currentPlay = 0;
    std::int32_t maxSave = 0;
    static constexpr std::int32_t maxSceneSet = kLevelCount - 1;  // the last level's number
    eng::Event<> ClearEvents;

    void StartUp() override;
    bool GoToPlayScene(int target);
    void PlayScene(int x);
    void GoToMainUIScene();
    void ExitGame();
    void OnClickClearEvent();
    int GetCurrentPlay() const { return currentPlay; }
    SaveData GetSaveData() const;
    void LateGo();
    eng::Routine LoadYourAsyncScene(int x);
    void reflect(eng::Reflector& r) override;

private:
    bool leaving() const;
};

}  // namespace rb
