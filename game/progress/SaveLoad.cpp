#include "progress/SaveLoad.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <filesystem>
#include <iterator>
#include <random>
#include <vector>

#include "eng/application.h"
#include "eng/files.h"
#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/printable.h"
#include "progress/Mission.h"
#include "progress/UserManager.h"
#include "shell/DataFolderLock.h"
#include "shell/Manager.h"

namespace rb {

namespace fs = std::filesystem;

namespace {

// Reads the whole file, refusing anything that is not a plain file of a plausible size.
std::optional<std::string> readBounded(const std::string& path, std::string* why) {
    eng::FileRead r = eng::readFileBounded(path, SaveLoad::kMaxFileBytes);
    switch (r.fault) {
        case eng::ReadFault::None:
            return std::move(r.bytes);
        case eng::ReadFault::Missing:
        case eng::ReadFault::NotRegular:
            *why = "it is not a regular file";
            break;
        case eng::ReadFault::NoSize:
            *why = "cannot get its size: " + r.system;
            break;
        case eng::ReadFault::TooLarge:
            *why = "it is " + std::to_string(r.size) + " bytes long, more than a save can be";
            break;
        case eng::ReadFault::CannotOpen:
            *why = "cannot open " + path + ": " + r.system;
            break;
        case eng::ReadFault::CannotRead:
            *why = "cannot read all of it";
            break;
    }
    return std::nullopt;
}

// The save's dictionary, its keys in the order every save of ours has them.
nrbf::Dictionary dictionaryOf(const SaveData& v) {
    return nrbf::Dictionary{{"buildSet", v.build},          {"idClient", v.idC},
                            {"userStamp", v.userStamp},     {"privacyPolicy", v.priv},
                            {"currentPlay", v.currentPlay}, {"maxSave", v.maxS}};
}

// Gives `from` the name `to` unless something already has that name; 0, EEXIST, or the failure's errno.
int renameNoReplace(const std::string& from, const std::string& to) {
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return 0;
    }
    if (errno == EEXIST) return EEXIST;
    // A file system without hard links: look first, then rename.
    std::error_code ec;
    if (fs::exists(fs::symlink_status(to, ec))) return EEXIST;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

#if defined(__STDC_ISO_10646__)
// A strftime pattern with every two-digit year turned into a four-digit one.
std::wstring fourDigitYear(std::wstring_view pattern) {
    std::wstring out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != L'%' || i + 1 == pattern.size()) {
            out += pattern[i];
            continue;
        }
        std::size_t j = i + 1;
        if ((pattern[j] == L'E' || pattern[j] == L'O') && j + 1 < pattern.size() && pattern[j + 1] == L'y')
            ++j;
        if (pattern[j] == L'y') {
            out += L"%Y";
        } else if (pattern[j] == L'D') {
            out += L"%m/%d/%Y";
        } else {
            out.append(pattern.substr(i, j - i + 1));  // "%%" stays one unit too
        }
        i = j;
    }
    return out;
}

// Wide characters are Unicode code points here; anything that is none gives an empty text.
std::string utf8Of(std::wstring_view s) {
    std::string out;
    for (wchar_t w : s) {
        const auto c = static_cast<std::uint32_t>(w);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            if (c >= 0xD800 && c <= 0xDFFF) return {};
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c <= 0x10FFFF) {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            return {};
        }
    }
    return out;
}

#if !defined(__GLIBC__)
// A narrow text of the current locale's encoding, widened; false when it does not decode.
bool widen(const char* narrow, std::wstring* out) {
    std::mbstate_t state{};
    const char* src = narrow;
    std::size_t n = std::mbsrtowcs(nullptr, &src, 0, &state);
    if (n == static_cast<std::size_t>(-1)) return false;
    out->assign(n + 1, L'\0');
    state = {};
    src = narrow;
    std::mbsrtowcs(out->data(), &src, n + 1, &state);
    out->resize(n);
    return true;
}
#endif
#endif  // __STDC_ISO_10646__: the helpers of localStamp

// The date and time in the user's locale's form ("%x %X"), with the year in four digits (many
// locales write two there) and as UTF-8 whatever the locale's own encoding; empty when the locale
// cannot give that (not installed, wide characters that are not Unicode).
std::string localStamp(const std::tm& tm) {
#if defined(__STDC_ISO_10646__)
    locale_t user = ::newlocale(LC_ALL_MASK, "", locale_t{});
    if (user == locale_t{}) return {};
    locale_t before = ::uselocale(user);
    std::wstring date, time;
#if defined(__GLIBC__)
    // The patterns as the time category itself holds them wide, whatever the character category says.
    date = reinterpret_cast<const wchar_t*>(::nl_langinfo(_NL_WD_FMT));
    time = reinterpret_cast<const wchar_t*>(::nl_langinfo(_NL_WT_FMT));
    bool ok = true;
#else
    bool ok = widen(::nl_langinfo(D_FMT), &date) && widen(::nl_langinfo(T_FMT), &time);
#endif
    std::string out;
    if (ok) {
        const std::wstring pattern = fourDigitYear(date) + L" " + time;
        wchar_t buf[256];
        std::size_t len = std::wcsftime(buf, std::size(buf), pattern.c_str(), &tm);
        if (len > 0) out = utf8Of(std::wstring_view(buf, len));
    }
    ::uselocale(before);
    ::freelocale(user);
    return nrbf::validUtf8(out) ? out : std::string();
#else
    (void)tm;
    return {};
#endif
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
    keepDamaged_ = false;
    const eng::FolderLock lock = DataFolderLock::take();
    if (lock.state == eng::LockState::Held) {
        // Alone on the folder: a temporary file here is a killed run's, not another copy's half-written one.
        removeLeftovers();
    } else if (lock.state == eng::LockState::Busy) {
        eng::Log::warning(DataFolderLock::describe(lock) + " This one reads the save and keeps no progress.");
    } else {
        eng::Log::warning(DataFolderLock::describe(lock));
    }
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
    rb::SaveData v;  // a new player: the policy not answered, no level played
    v.build = u ? u->GetSaveData().build : std::string(BuildSetName(BuildSet::Standard));
    v.idC = s.idClient;
    v.userStamp = s.userStamp;
    std::string why;
    if (!write(dictionaryOf(v), &why)) {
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
        stored = Parse(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()), &why);
    }
    if (!stored) {
        std::string moveWhy, keptAs;
        // The reason may quote the damaged bytes themselves.
        why = eng::printable(why);
        if (moveAside(&keptAs, &moveWhy)) {
            eng::Log::error("Save file " + _filePath + " cannot be used (" + why + "); it is kept as " +
                            keptAs + " and the game starts for a new player.");
            CreateNewUser();
        } else {
            eng::Log::error("Save file " + _filePath + " cannot be used (" + why + ") nor moved aside (" +
                            moveWhy + "); the game starts for a new player and saves nothing this run.");
            keepDamaged_ = true;
            Stored fresh;
            fresh.idClient = NewGuid();
            fresh.userStamp = NowStamp();
            newUser_ = fresh;
        }
        stored = newUser_;
    }
    if (!stored->note.empty())
        eng::Log::warning("Save file " + _filePath + ": " + eng::printable(stored->note) +
                          "; it is read as not answered and the privacy question is asked again.");
    if (!stored->passedOver.empty())
        eng::Log::warning("Save file " + _filePath + ": " + stored->passedOver +
                          "; read as .NET reads it, and written without them at the next save.");
    apply(*stored);
    eng::Log::info("<color=#00AAFF>Load done.</color>");
}

bool SaveLoad::SaveData() {
    std::string why;
    if (keepDamaged_) {
        eng::Log::error("Save failed, progress not written: the damaged save " + _filePath +
                        " could not be moved aside and is kept as it is.");
        return false;
    }
    if (!mayWrite(&why)) {
        eng::Log::error("Save failed, progress not written: " + why);
        return false;
    }
    keepHighestOnDisk();
    rb::SaveData userHalf;
    rb::SaveData progress;
    if (UserManager* u = user()) userHalf = u->GetSaveData();
    if (Mission* m = mission()) progress = m->GetSaveData();
    rb::SaveData v = userHalf;
    v.currentPlay = progress.currentPlay;
    v.maxS = progress.maxS;
    if (!write(dictionaryOf(v), &why)) {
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
    Stored s;
    // Optional: an older file without it asks the question again, and so does one of another kind;
    // the player's progress is not lost over it.
    const auto* priv = valueOf<bool>(d, "privacyPolicy");
    if (!priv) {
        if (const nrbf::Value* v = nrbf::find(d, "privacyPolicy"))
            s.note = "key \"privacyPolicy\" holds " + kindName(*v) + ", not a Boolean";
        else if (skipped("privacyPolicy"))
            s.note = strict.error;
    }
    s.passedOver = lenient.note;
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

bool SaveLoad::mayWrite(std::string* why) {
    // Asked again each time: once the other copy has closed, this one may save after all.
    const eng::FolderLock lock = DataFolderLock::take();
    if (lock.state != eng::LockState::Busy) return true;
    *why = DataFolderLock::describe(lock);
    return false;
}

void SaveLoad::keepHighestOnDisk() {
    Mission* m = mission();
    std::string ignored;
    std::optional<std::string> bytes;
    if (!m || NewUser(_filePath) || !(bytes = readBounded(_filePath, &ignored))) return;
    std::optional<Stored> onDisk =
        Parse(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()), &ignored);
    if (!onDisk) return;
    const std::int32_t theirs = std::min(onDisk->maxSave, Mission::maxSceneSet);
    if (theirs <= m->maxSave) return;
    eng::Log::warning("Save file " + _filePath + " holds highest level " + std::to_string(theirs) +
                      ", above this run's " + std::to_string(m->maxSave) +
                      " (another run wrote it); the higher one is kept.");
    m->maxSave = theirs;
}

bool SaveLoad::moveAside(std::string* keptAs, std::string* why) {
    if (!mayWrite(why)) return false;
    const fs::path dir = fs::path(_filePath).parent_path();
    // 0 kept, 1 taken, -1 failed (in *why).
    auto tryName = [&](const std::string& name) {
        const int err = renameNoReplace(_filePath, (dir / name).string());
        if (err == 0) *keptAs = name;
        if (err != 0 && err != EEXIST) *why = std::strerror(err);
        return err == 0 ? 0 : err == EEXIST ? 1 : -1;
    };
    // An earlier bad file, or anything else under these names, is kept: the first free name is taken.
    const std::string base = std::string(kFileName) + kBadSuffix;
    for (int n = 0; n <= kMaxBadFiles; ++n) {
        if (int r = tryName(n == 0 ? base : base + "." + std::to_string(n)); r != 1) return r == 0;
    }
    // All of those are taken (a long line of damaged saves nobody looked at): a name no other has.
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = base + "." + stamp;
        if (attempt > 0) name += "-" + std::to_string(rd() % 1000000);
        if (int r = tryName(name); r != 1) return r == 0;
    }
    *why = "every name for it is taken, from " + base + " to " + base + "." + std::to_string(kMaxBadFiles) +
           " and " + base + "." + stamp;
    return false;
}

void SaveLoad::removeLeftovers() const {
    for (const std::string& name : eng::removeTempLeftovers(_filePath, kTempSuffix))
        eng::Log::info("Removed " + name + ", a temporary file an earlier run left behind.");
}

bool SaveLoad::write(const nrbf::Dictionary& d, std::string* why) const {
    if (const eng::FolderLock lock = DataFolderLock::take(); lock.state == eng::LockState::Busy) {
        *why = DataFolderLock::describe(lock);
        return false;
    }
    std::vector<std::uint8_t> bytes;
    try {
        bytes = nrbf::writeDictionary(d);
    } catch (const std::exception& e) {
        *why = e.what();
        return false;
    }
    return eng::writeFileAtomically(
        _filePath, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), why,
        kTempSuffix);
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
    if (std::string stamp = localStamp(tm); !stamp.empty()) return stamp;
    // No usable user locale: the invariant form.
    char out[64];
    std::size_t n = std::strftime(out, sizeof out, "%m/%d/%Y %H:%M:%S", &tm);
    return std::string(out, n);
}

}  // namespace rb
