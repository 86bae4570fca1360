/*
 * Takes the player between the menu and the levels and keeps the progress that goes into the save.
 * GoToPlayScene is the guarded way into a level: it updates `currentPlay` and `maxSave`, saves,
 * and hands over to PlayScene for the change itself. GetSaveData passes those two numbers on.
 */
#include "progress/Mission.h"

#include <string>

#include "eng/application.h"
#include "eng/engine.h"
#include "eng/log.h"
#include "present/AudioManager.h"
#include "progress/SaveData.h"
#include "progress/SaveLoad.h"
#include "shell/Manager.h"

namespace rb {

namespace {
constexpr int kLateGoScene = 4;
}  // namespace

void Mission::StartUp() {
    eng::Log::info("StartUp Mis.");
}

// The first scene change asked for wins: until it has happened, later requests (a second tap in the
// same frame, a timer, a panel) change nothing, not even the save.
bool Mission::leaving() const {
    return eng::engine().sceneChangePending();
}

// A target past the last level still lifts `maxSave` to the last one and is saved, but starts no
// scene and returns false. A negative target leaves both numbers alone.
bool Mission::GoToPlayScene(int target) {
    if (leaving()) return false;
    if (maxSave < target) maxSave = target;
    if (maxSave > maxSceneSet) maxSave = maxSceneSet;
    const bool known = target >= 0 && target <= maxSceneSet;
    // The file records the level being started: the menu's start continues with it.
    if (known) currentPlay = target;
    // Saved before the scene change is asked for, with both numbers already up to date.
    if (Manager::Save) Manager::Save->SaveData();
    if (!known) return false;
    PlayScene(target);
    return true;
}

// Checks neither the range nor a pending change; GoToPlayScene does both before it calls this.
void Mission::PlayScene(int x) {
    currentPlay = x;
    eng::Log::info("<color=#00AAFF>Next play scene </color>" + std::to_string(x));
    ClearEvents.raise();
    eng::engine().loadScene(levelScene(x));
    if (AudioManager* audio = Manager::Audio.get()) {
        // levelRow gives null for a number without a level, so the row is tested before its
        // `startSound`.
        if (const LevelRow* row = levelRow(x); row && row->startSound) audio->UISound(4);
        audio->MusicStop();
        audio->RunNoiseStop();
        audio->WriterSourceStop();
    }
}

void Mission::GoToMainUIScene() {
    if (leaving()) return;
    eng::Log::info("To main.");
    ClearEvents.raise();
    eng::engine().loadSceneAsync(kMainMenuScene);
    if (AudioManager* audio = Manager::Audio.get()) {
        audio->MusicPlay(0);
        audio->RunNoiseStop();
        audio->WriterSourceStop();
    }
}

void Mission::ExitGame() {
    eng::Log::info("Game out.");
    eng::Application::quit(0);
}

void Mission::OnClickClearEvent() {
    ClearEvents.raise();
}

// Fills only the two fields this class owns; the others keep their defaults.
SaveData Mission::GetSaveData() const {
    SaveData d;
    d.currentPlay = currentPlay;
    d.maxS = maxSave;
    return d;
}

void Mission::LateGo() {
    if (leaving()) return;
    eng::engine().loadSceneAsync(kLateGoScene);
}

// leaving() is asked once, before the first load, since that load is itself a scene change. The
// level is requested only when the scene in between has finished loading.
eng::Routine Mission::LoadYourAsyncScene(int x) {
    if (leaving()) co_return;
    auto load = eng::engine().loadSceneAsync(kNullSceneName);
    while (!load->isDone()) co_await eng::nextFrame();
    eng::Log::error("");
    eng::engine().loadSceneAsync(levelScene(x));
}

void Mission::reflect(eng::Reflector& r) {
    RB_EVENT(r, ClearEvents, true, false);
}

}  // namespace rb
