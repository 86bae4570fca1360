#pragma once
// A fresh, empty folder under the system's temporary directory, for a test's files.
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace rbtest {

// "<tmp>/<prefix>XXXXXX", made anew; empty when it cannot be made. The caller removes it.
inline std::filesystem::path freshTempDir(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

}  // namespace rbtest
