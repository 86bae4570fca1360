#pragma once
// PNG in and out (stb), for screenshots and interface pictures.
#include <cstdint>
#include <string>
#include <vector>

namespace eng::gl {

// RGBA rows top to bottom; false with the reason.
bool writePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height,
              std::string* why);
bool readPng(const std::string& path, std::vector<std::uint8_t>& rgba, int* width, int* height);

}  // namespace eng::gl
