#pragma once
// The data folder's lock: "game.data.lock" beside the save, held by the one running copy of the game
// that may write the save and the settings there. Another copy on the same folder (a second window,
// a script run while the game is open) would otherwise take the first one's temporary files for a
// killed run's leftovers and remove them mid-write, and write an older progress over a newer one.
#include <string>

#include "eng/files.h"

namespace rb {

struct DataFolderLock {
    static constexpr const char* kFileName = "game.data.lock";
    // Takes the lock on the current data folder, or says it is held already (free then).
    static eng::FolderLock take();
    // One line for the log: who holds the folder, or why it cannot be locked.
    static std::string describe(const eng::FolderLock& lock);
};

}  // namespace rb
