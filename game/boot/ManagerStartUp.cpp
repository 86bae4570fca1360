#include <stdexcept>
#include <string>

#include "ads/ManagerAds.h"
#include "eng/application.h"
#include "eng/engine.h"
#include "eng/log.h"
#include "eng/reflect.h"
#include "eng/ui/widgets.h"
#include "present/AudioManager.h"
#include "present/PlayerSettings.h"
#include "progress/Mission.h"
#include "progress/SaveLoad.h"
#include "progress/UserManager.h"
#include "shell/Manager.h"

namespace rb {

void Manager::start() {
    StartUpSequence();
}

void Manager::reflect(eng::Reflector& r) {
    RB_REF(r, privacyObj);
    RB_REF(r, privacySure);
    RB_REF(r, privacyCancel);
}

void Manager::StartUpSequence() {
    eng::engine().dontDestroyOnLoad(gameObject());
    Mis = gameObject().getComponent<Mission>();
    Save = gameObject().getComponent<SaveLoad>();
    User = gameObject().getComponent<UserManager>();
    Audio = gameObject().getComponent<AudioManager>();
    // The boot object is ours to build; a missing service is a broken build, and nothing can go on.
    const char* missing = !Mis     ? "Mission"
                          : !User  ? "UserManager"
                          : !Save  ? "SaveLoad"
                          : !Audio ? "AudioManager"
                                   : nullptr;
    if (missing) {
        eng::Log::error(displayString() + ": the boot object has no " + missing + "; the game cannot start.");
        eng::Application::quit(1);
        return;
    }
    Mis->StartUp();
    User->StartUp();
    Save->StartUp();
    Audio->StartUp();
    Audio->LoadMusicAfterAFrame();
    // The player's settings (volumes, full screen, language) apply before the consent dialog shows.
    if (auto* settings = gameObject().getComponent<PlayerSettings>()) settings->StartUp();
    eng::Ref<Manager> self(this);
    PrivacyPolicy([self] {
        ManagerAds::StartUpAds();
        if (self && Mis) Mis->GoToMainUIScene();
    });
}

void Manager::PrivacyPolicy(const std::function<void()>& continuation) {
    bool restart = false;
    try {
        if (User->privacyPolicy) {
            eng::Log::info("保存值同意过隐私政䇿");
            eng::Application::storageConsented();
            if (privacyObj) privacyObj->setActive(false);
            continuation();
            return;
        }
        eng::Log::info("新用户打开隐私政䇿询问");
        if (!privacyObj) {
            eng::Log::info("打开隐私询问，没有隐私组件，重启");
            restart = true;
        } else {
            privacyObj->setActive(true);
            if (!privacyCancel) throw std::runtime_error(displayString() + ": privacyCancel is not set");
            // A restart wires the buttons again: one handler each, not one per run.
            privacyCancel->onClick.unsubscribe(this, "privacyCancel");
            privacyCancel->onClick.subscribe(this, "privacyCancel", [] {
                eng::Log::info("不同意隐私政䇿");
                // The answer is kept at once, whatever the player does next.
                if (Save) Save->SaveData();
                if (Mis) Mis->ExitGame();
            });
            if (!privacySure) throw std::runtime_error(displayString() + ": privacySure is not set");
            privacySure->onClick.unsubscribe(this, "privacySure");
            privacySure->onClick.subscribe(this, "privacySure", [this, continuation] {
                eng::Log::info("同意隐私政䇿");
                if (privacyObj) privacyObj->setActive(false);
                if (User) User->privacyPolicy = true;
                if (Save) Save->SaveData();
                eng::Application::storageConsented();
                continuation();
            });
        }
    } catch (const std::exception& e) {
        eng::Log::error(std::string("隐私协议出错，重跑启动") + "\n" + e.what());
        restart = true;
    }
    if (!restart) return;
    // The fault lies in the boot scene and would come back at every run: give up after a few.
    if (restarts >= kMaxRestarts) {
        eng::Log::error(
            displayString() + ": the privacy consent dialog still cannot be shown after " +
            std::to_string(kMaxRestarts) +
            " restarts of the start-up (the boot scene lacks the dialog or its buttons); quitting.");
        eng::Application::quit(1);
        return;
    }
    ++restarts;
    StartUpSequence();
}

}  // namespace rb
