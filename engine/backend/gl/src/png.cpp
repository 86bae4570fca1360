#include "eng/backend/gl/png.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace eng::gl {

bool writePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height,
              std::string* why) {
    if (width <= 0 || height <= 0 || rgba.size() < std::size_t(width) * std::size_t(height) * 4) {
        if (why) *why = "no pixels";
        return false;
    }
    // Written beside the target first, so a failed write never leaves half a picture under its name.
    std::string tmp = path + ".part";
    if (!stbi_write_png(tmp.c_str(), width, height, 4, rgba.data(), width * 4)) {
        if (why) *why = std::string("cannot write the file (") + std::strerror(errno) + ")";
        std::error_code ec;
        std::filesystem::remove(tmp, ec);
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        if (why) *why = "cannot write the file (" + ec.message() + ")";
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

bool readPng(const std::string& path, std::vector<std::uint8_t>& rgba, int* width, int* height) {
    int w = 0, h = 0, n = 0;
    // Refuse pictures no interface needs before decoding them: a damaged header cannot make us
    // allocate gigabytes.
    if (!stbi_info(path.c_str(), &w, &h, &n) || w <= 0 || h <= 0 || w > 8192 || h > 8192) return false;
    unsigned char* p = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!p) return false;
    rgba.assign(p, p + std::size_t(w) * std::size_t(h) * 4);
    stbi_image_free(p);
    *width = w;
    *height = h;
    return true;
}

}  // namespace eng::gl
