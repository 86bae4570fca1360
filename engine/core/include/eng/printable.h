#pragma once
// Outside text (a script's lines, file names, options) quoted in the program's messages: control
// bytes, C1 controls and bytes that are no UTF-8 are written as \xHH, so a script cannot move the
// cursor, recolour or retitle the terminal that shows its errors. Valid UTF-8 (the Chinese texts)
// stays as it is; text that is already printable comes back unchanged.
#include <cstdint>
#include <string>
#include <string_view>

namespace eng {

inline std::string printable(std::string_view s) {
    static const char* const kHex = "0123456789abcdef";
    std::string out;
    out.reserve(s.size());
    auto escape = [&](unsigned char b) {
        out += "\\x";
        out += kHex[b >> 4];
        out += kHex[b & 15];
    };
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            if (b < 0x20 || b == 0x7f)
                escape(b);
            else
                out += char(b);
            ++i;
            continue;
        }
        // One UTF-8 sequence: its length, the smallest code point it may carry, its value.
        std::size_t n = b >= 0xc2 && b <= 0xdf   ? 2
                        : b >= 0xe0 && b <= 0xef ? 3
                        : b >= 0xf0 && b <= 0xf4 ? 4
                                                 : 0;
        std::uint32_t cp = n == 2 ? b & 0x1f : n == 3 ? b & 0x0f : b & 0x07;
        bool ok = n != 0 && i + n <= s.size();
        for (std::size_t k = 1; ok && k < n; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            ok = (c & 0xc0) == 0x80;
            cp = (cp << 6) | (c & 0x3f);
        }
        const std::uint32_t least = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
        ok = ok && cp >= least && cp <= 0x10ffff && !(cp >= 0xd800 && cp <= 0xdfff);
        if (!ok) {
            escape(b);
            ++i;
            continue;
        }
        if (cp <= 0x9f) {  // C1 controls, CSI among them
            for (std::size_t k = 0; k < n; ++k) escape(static_cast<unsigned char>(s[i + k]));
        } else {
            out.append(s.substr(i, n));
        }
        i += n;
    }
    return out;
}

}  // namespace eng
