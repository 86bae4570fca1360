#include "eng/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "eng/application.h"

namespace eng {

namespace {

std::string errnoText(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

int createTemp(const std::string& path, const char* suffix, std::string* tmp, std::string* why) {
    static constexpr char kChars[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::random_device rd;
    std::mt19937 gen(rd());
    std::uniform_int_distribution<int> pick(0, 35);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = path + suffix + ".";
        for (int i = 0; i < 8; ++i) name += kChars[pick(gen)];
        // O_EXCL refuses a name that already exists, so two writers never share a file. Only that
        // clash leads to another try.
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            *tmp = name;
            return fd;
        }
        if (errno != EEXIST) {
            *why = errnoText("cannot create", name);
            return -1;
        }
    }
    *why = "cannot create a temporary file next to " + path + ": every name tried is taken";
    return -1;
}

}  // namespace

bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* why,
                         const char* tempSuffix) {
    std::string ignored;
    // Callers may pass null; the reason then goes to a local string.
    if (!why) why = &ignored;
    std::string tmp;
    int fd = createTemp(path, tempSuffix, &tmp, why);
    if (fd < 0) return false;
    auto fail = [&](std::string reason) {
        *why = std::move(reason);
        ::unlink(tmp.c_str());
        return false;
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write() may take only part: 4 of 10 bytes leaves done at 4, and the next round sends the
        // other 6.
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The text is built before close(), which could overwrite errno.
            std::string reason = errnoText("cannot write", tmp);
            ::close(fd);
            return fail(reason);
        }
        done += static_cast<std::size_t>(n);
    }
    // Flushed before the rename, or a crash could leave the final name on incomplete data.
    if (::fsync(fd) != 0) {
        std::string reason = errnoText("cannot flush", tmp);
        ::close(fd);
        return fail(reason);
    }
    if (::close(fd) != 0) return fail(errnoText("cannot close", tmp));
    if (std::rename(tmp.c_str(), path.c_str()) != 0)
        return fail(errnoText("cannot rename " + tmp + " to", path));
    // The rename itself reaches the disk with the directory; best effort.
    std::string dir = std::filesystem::path(path).parent_path().string();
    // A bare file name has no parent path, so the working directory is opened instead.
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    Application::dataWritten(path);
    return true;
}

FileRead readFileBounded(const std::string& path, std::uintmax_t maxBytes) {
    FileRead r;
    auto fail = [&](ReadFault fault, std::string why, int err = 0) {
        r.fault = fault;
        r.bytes.clear();
        if (err != 0) {
            r.system = std::strerror(err);
            why += ": " + r.system;
        }
        r.why = std::move(why);
        return r;
    };
    auto tooLarge = [&] {
        return fail(ReadFault::TooLarge, path + " is " + std::to_string(r.size) + " bytes long; at most " +
                                             std::to_string(maxBytes) + " are read");
    };
    // The type and size are looked at before opening, so a special file is never opened at all.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        const int err = errno;
        return fail(ReadFault::Missing, "cannot find " + path, err);
    }
    if (!S_ISREG(st.st_mode)) return fail(ReadFault::NotRegular, path + " is not a regular file");
    r.size = static_cast<std::uintmax_t>(st.st_size);
    if (r.size > maxBytes) return tooLarge();
    // Non-blocking, should a pipe have taken the file's place since; the opened file is checked again.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        return fail(ReadFault::CannotOpen, "cannot open " + path, err);
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        return fail(ReadFault::NoSize, "cannot get the size of " + path, err);
    }
    if (!S_ISREG(st.st_mode)) return fail(ReadFault::NotRegular, path + " is not a regular file");
    r.size = static_cast<std::uintmax_t>(st.st_size);
    if (r.size > maxBytes) return tooLarge();
    r.bytes.resize(static_cast<std::size_t>(r.size));
    std::size_t done = 0;
    while (done < r.bytes.size()) {
        ssize_t n = ::read(fd, r.bytes.data() + done, r.bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            return fail(ReadFault::CannotRead, "cannot read " + path, err);
        }
        if (n == 0) return fail(ReadFault::CannotRead, "cannot read all of " + path + ": it ended early");
        done += static_cast<std::size_t>(n);
    }
    return r;
}

std::vector<std::string> removeTempLeftovers(const std::string& path, const char* tempSuffix) {
    namespace fs = std::filesystem;
    std::vector<std::string> removed;
    const fs::path target(path);
    const std::string tmp = target.filename().string() + tempSuffix;
    fs::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // For "save.json" and ".tmp" this accepts "save.json.tmp" and "save.json.tmp.x1", but not
        // "save.json.tmpx".
        if (name != tmp && !name.starts_with(tmp + ".")) continue;
        std::error_code statEc;
        // symlink_status() does not follow links, so symlinks are skipped just as directories are.
        if (!fs::is_regular_file(fs::symlink_status(it->path(), statEc))) continue;
        if (::unlink(it->path().c_str()) == 0) removed.push_back(name);
    }
    return removed;
}

FolderLock lockForLife(const std::string& lockPath) {
    FolderLock r;
#if defined(__EMSCRIPTEN__)
    // One process per page; the page keeps its tabs apart itself.
    (void)lockPath;
    r.state = LockState::Held;
    return r;
#else
    struct Held {
        std::string path;
        int fd = -1;
    };
    static Held held;
    if (held.fd >= 0 && held.path == lockPath) {
        r.state = LockState::Held;
        return r;
    }
    int fd =
        ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
        r.why = errnoText("cannot open", lockPath);
        return r;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        r.why = lockPath + " is not a regular file";
        return r;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err == EWOULDBLOCK) {
            r.state = LockState::Busy;
            char buf[32] = {};
            const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
            if (n > 0) r.holder = std::strtol(buf, nullptr, 10);
        } else {
            errno = err;
            r.why = errnoText("cannot lock", lockPath);
        }
        ::close(fd);
        return r;
    }
    if (held.fd >= 0) ::close(held.fd);
    held = {lockPath, fd};
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Best effort: without it only the other copy's message lacks the number.
    [[maybe_unused]] const bool written =
        ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) == ssize_t(pid.size());
    r.state = LockState::Held;
    return r;
#endif
}

}  // namespace eng
