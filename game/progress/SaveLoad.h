#pragma once
// SaveLoad: the save file "game.data" in the per-user data directory, an MS-NRBF dictionary.
// Created for a new player, read once at boot, rewritten whole at every level start.
//
// A damaged file (unreadable, a required key missing or of another kind, a text that is not UTF-8) is
// never overwritten: it is moved aside as "game.data.bad" (".bad.1", ... when that name is taken, so an
// earlier one is kept; past ".bad.999" a name with the date and time) and the player starts as new; one
// that cannot be moved aside at all stays where it is and this run saves nothing. Writes go to a new
// temporary file of a unique name in the same directory, created exclusively (never through a link),
// flushed and then renamed over the save, so a crash mid-write keeps the old file; one a killed run left
// is removed at the next start.
//
// Only the copy of the game holding the data folder's lock (DataFolderLock) writes or cleans up there;
// another one reads the save and writes nothing. And a save never lowers the highest level reached: the
// file is read again before each write and a higher "maxSave" in it is kept.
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
    static constexpr const char* kTempSuffix = ".tmp";  // then "." and a unique part
    static constexpr int kMaxBadFiles = 999;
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
        std::string note;        // a flaw that loses nothing (an optional key of another kind), for the log
        std::string passedOver;  // what the reading passed over as .NET does (bytes after the end)
    };
    // Checks a save's bytes: the four required keys with their kinds, every text valid UTF-8. Null with
    // the reason in *why otherwise. A "privacyPolicy" that is no Boolean reads as absent.
    static std::optional<Stored> Parse(std::span<const std::uint8_t> bytes, std::string* why);

    // A random identifier in the 8-4-4-4-12 lower-case hexadecimal form.
    static std::string NewGuid();
    // The local date and time now, in the user's locale's date-and-time form with a four-digit year,
    // as UTF-8 under any locale.
    static std::string NowStamp();

private:
    UserManager* user() const;
    Mission* mission() const;
    void apply(const Stored& s);
    // Takes the data folder's lock, or says it is held; false (with the reason) while another copy of
    // the game holds it. Without locks on this disk writes go on unguarded.
    bool mayWrite(std::string* why);
    // Raises Mission.maxSave to what the file on disk holds, should another run have gone further.
    void keepHighestOnDisk();
    // Moves a damaged file aside under the first free bad-file name, put in *keptAs; false with the
    // reason otherwise.
    bool moveAside(std::string* keptAs, std::string* why);
    // Temporary files of ours that a killed run left next to the save.
    void removeLeftovers() const;
    bool write(const nrbf::Dictionary& d, std::string* why) const;

    std::optional<Stored> newUser_;  // the new player's values, in case the file never reaches disk
    bool keepDamaged_ = false;       // a damaged save that could not be moved aside stays untouched
};

}  // namespace rb
