#pragma once
// Strict number parsing for the command line and scripts: the whole text must be the number.
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace rb::app {

inline bool parseInt(std::string_view s, int& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

inline bool parseFloat(const std::string& s, float& out) {
    try {
        std::size_t used = 0;
        out = std::stof(s, &used);
        return used == s.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}

}  // namespace rb::app
