#pragma once
// The records that carry the saved values from their owners to SaveLoad; each owner fills its share.
#include <cstdint>
#include <string>

namespace rb {

struct UserData {
    std::string build;      // UserManager: the edition's name
    std::string idC;        // UserManager: installation identifier
    std::int32_t maxS = 0;  // Mission: highest level reached
    bool priv = false;      // UserManager: privacy policy accepted
};

struct SaveData : UserData {
    std::string userStamp;         // UserManager: when the record was created
    std::int32_t currentPlay = 0;  // Mission: level last started
};

}  // namespace rb
