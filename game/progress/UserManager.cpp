/*
 * Holds the player's identity, creation stamp and privacy answer between loading and saving, and
 * names the edition for the save file. SaveLoad puts loaded values in through UpdateUserData and
 * collects them again through GetSaveData.
 */
#include "progress/UserManager.h"

#include <utility>

namespace rb {

std::string_view BuildSetName(BuildSet b) {
    switch (b) {
        case BuildSet::Standard:
            return "Standard";
        case BuildSet::Classroom:
            return "Classroom";
        case BuildSet::Trial:
            return "Trial";
        case BuildSet::Preview:
            return "Preview";
        case BuildSet::Beta:
            return "Beta";
        case BuildSet::Internal:
            return "Internal";
        case BuildSet::Test:
            return "Test";
        case BuildSet::Kiosk:
            return "Kiosk";
        case BuildSet::Press:
            return "Press";
    }
    // A value outside the enumeration is written by number, as an enum's name would be in .NET.
    return {};
}

// Leaves buildSet alone, so the next save writes this program's own edition, whatever the loaded
// file said.
void UserManager::UpdateUserData(std::string guid, std::string stamp, bool privacy) {
    idClient = std::move(guid);
    userStamp = std::move(stamp);
    privacyPolicy = privacy;
}

SaveData UserManager::GetSaveData() const {
    SaveData d;
    std::string_view name = BuildSetName(buildSet);
    // An empty name marks a value without a case above; 42, say, is then saved as "42".
    d.build = name.empty() ? std::to_string(static_cast<std::int32_t>(buildSet)) : std::string(name);
    d.idC = idClient;
    d.userStamp = userStamp;
    d.priv = privacyPolicy;
    return d;
}

}  // namespace rb
