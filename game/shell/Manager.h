#pragma once
// Manager: the boot object's registry. Publishes the four permanent services, starts them in order,
// runs the privacy consent gate and then opens the main menu. Every layer reads the handles; the
// start-up needs the services above this one, so it is defined in boot (ManagerStartUp.cpp).
#include <functional>

#include "eng/component.h"
#include "eng/game_object.h"
#include "eng/object.h"

namespace eng {
class Button;
}

namespace rb {

class Mission;
class SaveLoad;
class UserManager;
class AudioManager;

class Manager : public eng::Component {
    RB_COMPONENT(Manager)
public:
    static inline eng::Ref<Mission> Mis;
    static inline eng::Ref<SaveLoad> Save;
    static inline eng::Ref<UserManager> User;
    static inline eng::Ref<AudioManager> Audio;

    eng::Ref<eng::GameObject> privacyObj;  // the consent dialog, may be absent
    eng::Ref<eng::Button> privacySure;
    eng::Ref<eng::Button> privacyCancel;

    // The gate restarts the start-up when the boot scene lacks its dialog; after this many restarts it
    // gives up (the fault lies in the scene and would repeat forever).
    static constexpr int kMaxRestarts = 3;
    int restarts = 0;

    int executionOrder() const override { return -1000; }
    void start() override;
    void reflect(eng::Reflector& r) override;

    // The start-up sequence: publish, start the services, run the consent gate.
    void StartUpSequence();
    void PrivacyPolicy(const std::function<void()>& continuation);
};

}  // namespace rb
