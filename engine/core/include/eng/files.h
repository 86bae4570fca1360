#pragma once
// Files the game writes whole: written to a temporary file beside the target, flushed to the disk and
// renamed over it, so a crash or a full disk mid-write leaves the old file as it was. And files it
// reads whole: only plain files, and only up to a size the caller expects.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// The temporary file is `path` + tempSuffix + "." and a random part, created exclusively (an existing
// file, directory or link under any name is never opened, followed or reused) and removed on failure.
// False with the reason in *why; the target is then untouched. A file written tells
// Application::dataWritten, so a backend that keeps the data directory elsewhere too copies it there.
bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* why,
                         const char* tempSuffix = ".tmp");

// Removes the temporary files an interrupted writeFileAtomically left beside `path` (plain files only; a
// link or directory under such a name is left alone) and returns their names.
std::vector<std::string> removeTempLeftovers(const std::string& path, const char* tempSuffix = ".tmp");

// Why readFileBounded gave no bytes, in the order the checks are made.
enum class ReadFault {
    None,
    Missing,     // nothing at the path (or it cannot be looked at)
    NotRegular,  // a directory, a device, a pipe, ...
    NoSize,      // opened, but the system gives no size
    TooLarge,    // more than the caller's limit
    CannotOpen,
    CannotRead,  // a read failed or the file ended early
};

struct FileRead {
    std::string bytes;
    ReadFault fault = ReadFault::None;
    std::uintmax_t size = 0;  // the file's size, once known
    std::string why;          // what went wrong, naming the path; empty when read
    std::string system;       // the system's own reason alone, when it gave one (for callers' texts)
    bool ok() const { return fault == ReadFault::None; }
};

// Reads the plain file at `path` whole, in one go, when it holds at most maxBytes. Anything else is
// refused before a byte is read: a pipe or device is never opened for a wait on a writer.
FileRead readFileBounded(const std::string& path, std::uintmax_t maxBytes);

// ---- One writer per folder
// An exclusive lock on the file at `lockPath`, taken without waiting and kept until the process ends
// (the system drops it when the process dies, so a killed run never leaves a stale lock). The file
// holds the holder's process id, for the message another copy gives. One lock at a time: asking for
// another path lets the earlier one go. Asking again for the held path is free.
enum class LockState {
    Held,
    Busy,         // another process holds it
    Unavailable,  // the file cannot be made or locked here (a read-only folder, no locks on this disk)
};

struct FolderLock {
    LockState state = LockState::Unavailable;
    long holder = 0;  // when Busy: the other process's id, if its file says it
    std::string why;  // when Unavailable: what failed
};

FolderLock lockForLife(const std::string& lockPath);

}  // namespace eng
