#pragma once
// UserManager: the user record on the boot object (installation id, creation time, edition, consent).
#include <cstdint>
#include <string>
#include <string_view>

#include "eng/component.h"
#include "progress/SaveData.h"
#include "shell/IStartUp.h"

namespace rb {

// The editions the game is built in; only the chosen one's name reaches the save file.
enum class BuildSet : std::int32_t {
    Standard = 0,
    Classroom = 1,
    Trial = 2,
    Preview = 3,
    Beta = 4,
    Internal = 5,
    Test = 6,
    Kiosk = 7,
    Press = 8,
};

std::string_view BuildSetName(BuildSet b);

class UserManager : public eng::Component, public IStartUp {
    RB_COMPONENT(UserManager)
public:
    BuildSet buildSet = BuildSet::Standard;  // set when the build is made
    std::string idClient;
    std::string userStamp;
    bool privacyPolicy = false;
    bool startUp = false;

    void StartUp() override { startUp = true; }
    BuildSet GetBuildSet() const { return buildSet; }
    void UpdateUserData(std::string guid, std::string stamp, bool privacy);
    // The user half of the save record: build, idC, userStamp, priv.
    SaveData GetSaveData() const;
};

}  // namespace rb
