#include "eng/resources.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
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

// Far above any table or clip of the game's; a larger file is no asset of ours.
constexpr std::uintmax_t kMaxAssetBytes = std::uintmax_t{1} << 30;

std::optional<std::string> readFile(const fs::path& p) {
    FileRead r = readFileBounded(p.string(), kMaxAssetBytes);
    if (!r.ok()) return std::nullopt;
    return std::move(r.bytes);
}

// "Music/Marked" -> assets/Music/Marked.<ext> (or the exact name when it has one).
std::optional<fs::path> resolve(const std::string& path, const char* ext) {
    fs::path exact = fs::path(rootDir()) / path;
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

ClipPtr Resources::loadClip(const std::string& path) {
    auto p = resolve(path, ".wav");
    if (!p) return nullptr;
    auto bytes = readFile(*p);
    if (!bytes) return nullptr;
    std::string error;
    auto clip = decodeWav(std::span(reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size()),
                          path, &error);
    if (!clip) Log::error("Audio clip '" + path + "' is not a readable WAVE file: " + error);
    return clip;
}

}  // namespace eng
