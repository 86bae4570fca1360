#include "eng/resources.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <span>

#include "eng/files.h"
#include "eng/log.h"

#ifndef RB_ASSET_DIR_FROM_BIN
#define RB_ASSET_DIR_FROM_BIN "../share/rollingbits/assets"
#endif

namespace eng {
namespace fs = std::filesystem;

namespace {
// Relative to the working folder until the program finds its own (findDefaultRoot): no build path is
// compiled in, so a program built in any folder is the same file.
constexpr const char* kDefaultRoot = "assets";

std::string& rootDir() {
    static std::string r = kDefaultRoot;
    return r;
}

std::set<std::string>& later() {
    static std::set<std::string> s;
    return s;
}

// Far above any table or clip of the game's; a larger file is no asset of ours.
constexpr std::uintmax_t kMaxAssetBytes = std::uintmax_t{1} << 30;
// WAVE files larger than this (the music) are read as they play; the short sounds are held whole.
constexpr std::size_t kStreamAboveBytes = std::size_t{1} << 20;

std::optional<std::string> readFile(const fs::path& p) {
    FileRead r = readFileBounded(p.string(), kMaxAssetBytes);
    if (!r.ok()) return std::nullopt;
    return std::move(r.bytes);
}

// "Music/Marked" -> assets/Music/Marked.<ext> (or the exact name when it has one).
std::optional<fs::path> resolve(const std::string& path, const char* ext) {
    // The exact name wins over the one with an extension. The extension is appended, not swapped
    // in, so "Take1.5" is tried as "Take1.5.wav".
    fs::path exact = fs::path(rootDir()) / path;
    // With an error code, a path that cannot be examined counts as missing instead of throwing.
    std::error_code ec;
    if (fs::is_regular_file(exact, ec)) return exact;
    fs::path withExt = exact;
    withExt += ext;
    if (fs::is_regular_file(withExt, ec)) return withExt;
    return std::nullopt;
}
}  // namespace

void Resources::setRoot(std::string dir) {
    rootDir() = std::move(dir);
}
const std::string& Resources::root() {
    return rootDir();
}

std::string Resources::findDefaultRoot(const char* argv0) {
    if (const char* env = std::getenv("RB_ASSETS"); env && *env) return env;
    std::error_code ec;
    // The program's own file: /proc/self/exe holds even when it was started through PATH or a link.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec && argv0) exe = fs::weakly_canonical(fs::path(argv0), ec);
    if (!exe.empty()) {
        fs::path bin = exe.parent_path();
        // Installed: <prefix>/bin/rollingbits beside <prefix>/share/rollingbits/assets; in the build
        // tree: <build>/app/rollingbits beside <build>/assets.
        for (const fs::path& dir : {bin / RB_ASSET_DIR_FROM_BIN, bin / ".." / "assets", bin / "assets"})
            if (fs::is_directory(dir, ec)) return fs::weakly_canonical(dir, ec).string();
    }
    return kDefaultRoot;
}

std::optional<std::string> Resources::loadText(const std::string& path) {
    auto p = resolve(path, ".txt");
    if (!p) return std::nullopt;
    return readFile(*p);
}

void Resources::expectLater(const std::string& path) {
    later().insert(path);
}
void Resources::arrived(const std::string& path) {
    later().erase(path);
}
bool Resources::awaited(const std::string& path) {
    return later().count(path) != 0;
}

bool Resources::hasClip(const std::string& path) {
    return resolve(path, ".wav") || resolve(path, ".ogg");
}

ClipPtr Resources::readClip(const std::string& path, std::string* error) {
    // The window's build ships WAVE files, the page's Ogg Vorbis: whichever is there.
    auto p = resolve(path, ".wav");
    if (!p) p = resolve(path, ".ogg");
    if (!p) {
        if (error) *error = "is not there";
        return nullptr;
    }
    const bool ogg = p->extension() == ".ogg";
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(*p, ec);
    if (ec || size > kMaxAssetBytes) {
        if (error) *error = "cannot be read";
        return nullptr;
    }
    std::string why;
    ClipPtr clip;
    if (ogg) {
        auto bytes = readFile(*p);
        if (!bytes) {
            if (error) *error = "cannot be read";
            return nullptr;
        }
        clip = decodeOgg(std::span(reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size()),
                         path, &why);
    } else {
        clip = openWavFile(p->string(), path, kStreamAboveBytes, &why);
    }
    if (!clip && error)
        *error = (ogg ? "is not a readable Ogg Vorbis file: " : "is not a readable WAVE file: ") + why;
    return clip;
}

ClipPtr Resources::loadClip(const std::string& path) {
    if (!hasClip(path)) return nullptr;
    std::string error;
    ClipPtr clip = readClip(path, &error);
    if (!clip) Log::error("Audio clip '" + path + "' " + error);
    return clip;
}

}  // namespace eng
