#pragma once
// Two copies of the save, as two copies of the game running on one store write them (two tabs of the
// page): the one to keep when this game's `written` save replaces `stored`, which the other may have
// written since this one read it. Progress only ever goes forward: the higher level of the two, the
// player who was there first with their consent, and this game's level last started and edition.
#include <optional>
#include <string>
#include <string_view>

#include "progress/SaveLoad.h"

namespace rb {

struct MergedSave {
    std::string bytes;        // the save to store
    SaveLoad::Stored values;  // what it holds
};

// Null when `written` is to be stored as it is: it holds all `stored` does, or one of the two is no
// save (a damaged stored copy is the storage's to keep aside).
std::optional<MergedSave> MergeSaves(std::string_view stored, std::string_view written);

// True when the bytes are a save the game reads.
bool IsSave(std::string_view bytes);

// The running game takes what the merged save holds beyond its own: the higher level, the first
// player's identity and consent. One log line when anything changes.
void AdoptSave(const SaveLoad::Stored& merged);

}  // namespace rb
