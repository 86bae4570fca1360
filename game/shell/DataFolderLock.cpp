/*
 * Locks a fixed file name inside the persistent data folder and turns the resulting lock state
 * into one log line.
 */
#include "shell/DataFolderLock.h"

#include <filesystem>

#include "eng/application.h"

namespace rb {

eng::FolderLock DataFolderLock::take() {
    return eng::lockForLife(
        (std::filesystem::path(eng::Application::persistentDataPath()) / kFileName).string());
}

std::string DataFolderLock::describe(const eng::FolderLock& lock) {
    const std::string& dir = eng::Application::persistentDataPath();
    switch (lock.state) {
        case eng::LockState::Held:
            return "The data folder " + dir + " is this copy's.";
        case eng::LockState::Busy:
            // The process number appears only when the holder is above zero; otherwise the
            // sentence simply closes up without it.
            return "Another copy of the game" +
                   (lock.holder > 0 ? " (process " + std::to_string(lock.holder) + ")" : std::string()) +
                   " is using the data folder " + dir + ".";
        // Leaves the switch so that the return below ends every remaining path.
        case eng::LockState::Unavailable:
            break;
    }
    return "The data folder " + dir + " cannot be locked (" + lock.why +
           "); another copy of the game using it would not be noticed.";
}

}  // namespace rb
