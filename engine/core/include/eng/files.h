#pragma once
// Files the game writes whole: written to a temporary file beside the target, flushed to the disk and
// renamed over it, so a crash or a full disk mid-write leaves the old file as it was.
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

}  // namespace eng
