#include "eng/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace eng {

namespace {
std::string errnoText(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}
}  // namespace

bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* why,
                         const char* tempSuffix) {
    const std::string tmp = path + tempSuffix;
    auto fail = [&](std::string reason) {
        if (why) *why = std::move(reason);
        ::unlink(tmp.c_str());
        return false;
    };
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (why) *why = errnoText("cannot create", tmp);
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            std::string reason = errnoText("cannot write", tmp);
            ::close(fd);
            return fail(reason);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        std::string reason = errnoText("cannot flush", tmp);
        ::close(fd);
        return fail(reason);
    }
    if (::close(fd) != 0) return fail(errnoText("cannot close", tmp));
    if (std::rename(tmp.c_str(), path.c_str()) != 0) return fail(errnoText("cannot rename " + tmp + " to", path));
    // The rename itself reaches the disk with the directory; best effort.
    std::string dir = std::filesystem::path(path).parent_path().string();
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

}  // namespace eng
