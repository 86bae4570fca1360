#include "progress/SaveLoad.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <locale>
#include <random>
#include <sstream>
#include <vector>

#include "eng/application.h"
#include "eng/game_object.h"
#include "eng/log.h"
#include "progress/UserManager.h"
#include "shell/Manager.h"
#include "progress/Mission.h"

namespace rb {

namespace fs = std::filesystem;

namespace {

std::string errnoText(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// Reads the whole file, refusing anything that is not a plain file of a plausible size.
std::optional<std::vector<std::uint8_t>> readBounded(const std::string& path, std::string* why) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        *why = "it is not a regular file";
        return std::nullopt;
    }
    std::uintmax_t size = fs::file_size(path, ec);
    if (ec) {
        *why = "cannot get its size: " + ec.message();
        return std::nullopt;
    }
    if (size > SaveLoad::kMaxFileBytes) {
        *why = "it is " + std::to_string(size) + " bytes long, more than a save can be";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *why = errnoText("cannot open", path);
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (in.gcount() != static_cast<std::streamsize>(bytes.size())) {
        *why = "cannot read all of it";
        return std::nullopt;
    }
    return bytes;
}

// Writes, flushes to the disk, and renames over the target; the target stays as it was on any failure.
bool writeAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string* why) {
    const std::string tmp = path + SaveLoad::kTempSuffix;
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        *why = errnoText("cannot create", tmp);
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            *why = errnoText("cannot write", tmp);
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        *why = errnoText("cannot flush", tmp);
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    }
    if (::close(fd) != 0) {
        *why = errnoText("cannot close", tmp);
        ::unlink(tmp.c_str());
        return false;
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        *why = errnoText("cannot rename " + tmp + " to", path);
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename itself reaches the disk with the directory; best effort.
    std::string dir = fs::path(path).parent_path().string();
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

template <class T>
const T* valueOf(const nrbf::Dictionary& d, std::string_view key) {
    const nrbf::Value* v = nrbf::find(d, key);
    return v ? std::get_if<T>(v) : nullptr;
}

std::string kindName(const nrbf::Value& v) {
    if (std::holds_alternative<std::string>(v)) return "a string";
    if (std::holds_alternative<std::int32_t>(v)) return "an Int32";
    return "a Boolean";
}

}  // namespace

UserManager* SaveLoad::user() const {
    if (Manager::User) return Manager::User.get();
    return gameObject().getComponent<UserManager>();
}

Mission* SaveLoad::mission() const {
    if (Manager::Mis) return Manager::Mis.get();
    return gameObject().getComponent<Mission>();
}

void SaveLoad::StartUp() {
    eng::Log::info("StartUp SaveLoad.");
    _filePath = (fs::path(eng::Application::persistentDataPath()) / kFileName).string();
    if (NewUser(_filePath)) {
        eng::Log::info("No saved game");
        CreateNewUser();
    }
    LoadData();
}

bool SaveLoad::NewUser(const std::string& filePath) const {
    std::error_code ec;
    // A dangling link or anything else at the path is not a new user: it gets read (and refused).
    return !fs::exists(fs::symlink_status(filePath, ec));
}

void SaveLoad::CreateNewUser() {
    Stored s;
    s.idClient = NewGuid();
    s.userStamp = NowStamp();
    newUser_ = s;
    UserManager* u = user();
    std::string build = u ? u->GetSaveData().build : std::string(BuildSetName(BuildSet::Standard));
    nrbf::Dictionary d{
        {"buildSet", build},      {"idClient", s.idClient},         {"userStamp", s.userStamp},
        {"privacyPolicy", false}, {"currentPlay", std::int32_t{0}}, {"maxSave", std::int32_t{0}}};
    std::string why;
    if (!write(d, &why)) {
        eng::Log::error("New user save failed, playing without a save file: " + why);
        return;
    }
    eng::Log::info("<color=#00AAFF>New user save done.</color>");
}

void SaveLoad::LoadData() {
    std::string why;
    std::optional<Stored> stored;
    if (NewUser(_filePath)) {
        // Only when the new player's file could not be written (already logged): go on with its values.
        if (!newUser_) CreateNewUser();
        stored = newUser_;
    } else if (auto bytes = readBounded(_filePath, &why)) {
        stored = Parse(*bytes, &why);
    }
    if (!stored) {
        std::string moveWhy;
        if (moveAside(&moveWhy)) {
            eng::Log::error("Save file " + _filePath + " cannot be used (" + why + "); it is kept as " +
                            kFileName + kBadSuffix + " and the game starts for a new player.");
            CreateNewUser();
        } else {
            eng::Log::error("Save file " + _filePath + " cannot be used (" + why + ") nor moved aside (" +
                            moveWhy + "); the game starts for a new player.");
            newUser_ = Stored{NewGuid(), NowStamp(), false, 0, 0};
        }
        stored = newUser_;
    }
    apply(*stored);
    eng::Log::info("<color=#00AAFF>Load done.</color>");
}

bool SaveLoad::SaveData() {
    rb::SaveData userHalf;
    rb::SaveData progress;
    if (UserManager* u = user()) userHalf = u->GetSaveData();
    if (Mission* m = mission()) progress = m->GetSaveData();
    nrbf::Dictionary d{{"buildSet", userHalf.build},          {"idClient", userHalf.idC},
                       {"userStamp", userHalf.userStamp},     {"privacyPolicy", userHalf.priv},
                       {"currentPlay", progress.currentPlay}, {"maxSave", progress.maxS}};
    std::string why;
    if (!write(d, &why)) {
        eng::Log::error("Save failed, progress not written: " + why);
        return false;
    }
    eng::Log::info("<color=#00AAFF>Save done.</color>");
    return true;
}

std::optional<SaveLoad::Stored> SaveLoad::Parse(std::span<const std::uint8_t> bytes, std::string* why) {
    nrbf::Result strict = nrbf::readDictionary(bytes);
    nrbf::Result lenient = strict;
    if (!strict.ok()) {
        // Values of other kinds under keys we do not use are ignored; under ours they are an error.
        lenient = nrbf::readDictionary(bytes, nrbf::ReadOptions{.skipOtherKinds = true});
        if (!lenient.ok()) {
            *why = strict.error;
            return std::nullopt;
        }
    }
    const nrbf::Dictionary& d = lenient.dictionary;
    // A key the lenient read left out held a value of another kind (the strict read names the first).
    auto skipped = [&](std::string_view key) {
        return !strict.ok() && strict.error.find("\"" + std::string(key) + "\"") != std::string::npos;
    };
    auto fail = [&](std::string_view key, const char* wanted) {
        const nrbf::Value* v = nrbf::find(d, key);
        if (v) {
            *why = "key \"" + std::string(key) + "\" holds " + kindName(*v) + ", not " + wanted;
        } else if (skipped(key)) {
            *why = strict.error;
        } else if (!strict.ok()) {
            *why = "key \"" + std::string(key) + "\" is missing or not " + wanted;
        } else {
            *why = "key \"" + std::string(key) + "\" is missing";
        }
        return std::nullopt;
    };
    const auto* id = valueOf<std::string>(d, "idClient");
    if (!id) return fail("idClient", "a string");
    const auto* stamp = valueOf<std::string>(d, "userStamp");
    if (!stamp) return fail("userStamp", "a string");
    const auto* current = valueOf<std::int32_t>(d, "currentPlay");
    if (!current) return fail("currentPlay", "an Int32");
    const auto* max = valueOf<std::int32_t>(d, "maxSave");
    if (!max) return fail("maxSave", "an Int32");
    // Optional: an older file without it asks the question again.
    const auto* priv = valueOf<bool>(d, "privacyPolicy");
    if (!priv && (nrbf::find(d, "privacyPolicy") || skipped("privacyPolicy")))
        return fail("privacyPolicy", "a Boolean");

    Stored s;
    s.idClient = *id;
    s.userStamp = *stamp;
    s.currentPlay = *current;
    s.maxSave = *max;
    s.privacyPolicy = priv && *priv;
    return s;
}

void SaveLoad::apply(const Stored& s) {
    if (UserManager* u = user()) u->UpdateUserData(s.idClient, s.userStamp, s.privacyPolicy);
    if (Mission* m = mission()) {
        m->currentPlay = s.currentPlay;
        m->maxSave = std::min(s.maxSave, Mission::maxSceneSet);
        // Hand-edited numbers outside the catalogue would send the start button to no scene.
        if (m->currentPlay < 0 || m->currentPlay > Mission::maxSceneSet) {
            eng::Log::warning("Saved level " + std::to_string(m->currentPlay) +
                              " does not exist; starting from level 0.");
            m->currentPlay = 0;
        }
        if (m->maxSave < 0) m->maxSave = 0;
    }
}

bool SaveLoad::moveAside(std::string* why) {
    const std::string bad = _filePath + kBadSuffix;
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(bad, ec))) fs::remove_all(bad, ec);
    if (std::rename(_filePath.c_str(), bad.c_str()) != 0) {
        *why = std::strerror(errno);
        return false;
    }
    return true;
}

bool SaveLoad::write(const nrbf::Dictionary& d, std::string* why) const {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = nrbf::writeDictionary(d);
    } catch (const std::exception& e) {
        *why = e.what();
        return false;
    }
    return writeAtomically(_filePath, bytes, why);
}

std::string SaveLoad::NewGuid() {
    std::random_device rd;
    std::mt19937_64 gen((std::uint64_t{rd()} << 32) ^ rd());
    std::uint64_t hi = gen(), lo = gen();
    // Version 4, variant 10xx, as random identifiers are made everywhere.
    hi = (hi & ~std::uint64_t{0xF000}) | 0x4000;
    lo = (lo & ~(std::uint64_t{0xC} << 60)) | (std::uint64_t{0x8} << 60);
    char out[37];
    std::snprintf(out, sizeof out, "%08x-%04x-%04x-%04x-%012llx", unsigned(hi >> 32),
                  unsigned((hi >> 16) & 0xFFFF), unsigned(hi & 0xFFFF), unsigned(lo >> 48),
                  static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
    return out;
}

std::string SaveLoad::NowStamp() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    std::ostringstream os;
    try {
        std::locale user("");
        if (user.name() != "C" && user.name() != "POSIX") {
            os.imbue(user);
            os << std::put_time(&tm, "%x %X");
            return os.str();
        }
    } catch (const std::exception&) {
        // The user's locale is not installed: the neutral form below.
    }
    os << std::put_time(&tm, "%m/%d/%Y %H:%M:%S");
    return os.str();
}

}  // namespace rb
