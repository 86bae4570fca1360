#pragma once
// SaveLoad: the save file "game.data" in the per-user data directory, an MS-NRBF dictionary.
// Created for a new player, read once at boot, rewritten whole at every level start.
//
// A damaged file (unreadable, a required key missing or of another kind) is never overwritten: it is
// moved aside as "game.data.bad" and the player starts as new. Writes go to a temporary file in the same
// directory that is flushed and then renamed over the save, so a crash mid-write keeps the old file.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "eng/component.h"
#include "progress/SaveData.h"
#include "progress/nrbf.h"
#include "shell/IStartUp.h"

namespace rb {

class UserManager;
class Mission;

class SaveLoad : public eng::Component, public IStartUp {
    RB_COMPONENT(SaveLoad)
public:
    static constexpr const char* kFileName = "game.data";
    static constexpr const char* kBadSuffix = ".bad";
    static constexpr const char* kTempSuffix = ".tmp";
    // No save of ours comes near this; anything larger is not read into memory.
    static constexpr std::uintmax_t kMaxFileBytes = 1u << 20;

    std::string _filePath;  // set by StartUp

    void StartUp() override;
    // True when no file exists at the path.
    bool NewUser(const std::string& filePath) const;
    void CreateNewUser();
    void LoadData();
    // Rewrites the file from the current values. A failed write is logged; false then.
    bool SaveData();

    // What a save holds, once checked.
    struct Stored {
        std::string idClient;
        std::string userStamp;
        bool privacyPolicy = false;
        std::int32_t currentPlay = 0;
        std::int32_t maxSave = 0;
    };
    // Checks a save's bytes: the four required keys with their kinds, "privacyPolicy" a boolean when
    // present. Null with the reason in *why otherwise.
    static std::optional<Stored> Parse(std::span<const std::uint8_t> bytes, std::string* why);

    // A random identifier in the 8-4-4-4-12 lower-case hexadecimal form.
    static std::string NewGuid();
    // The local date and time now, in the user's locale's date-and-time form.
    static std::string NowStamp();

private:
    UserManager* user() const;
    Mission* mission() const;
    void apply(const Stored& s);
    // Moves a damaged file aside (replacing an older one); false with the reason otherwise.
    bool moveAside(std::string* why);
    bool write(const nrbf::Dictionary& d, std::string* why) const;

    std::optional<Stored> newUser_;  // the new player's values, in case the file never reaches disk
};

}  // namespace rb
