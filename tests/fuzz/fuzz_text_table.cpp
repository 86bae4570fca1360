// libFuzzer target for the text table parser: any text gives a table whose keys are exactly the texts
// before the first ']' of the lines that have one (the first of equal keys kept), whose values hold no
// ']' and no unreplaced "\n" pair; never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "present/TextManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static rb::TextManager table;
    table.ParseTable(text);

    std::set<std::string, std::less<>> keys;
    for (std::size_t pos = 0; pos <= text.size();) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        if (const std::size_t bracket = line.find(']'); bracket != std::string_view::npos)
            keys.emplace(line.substr(0, bracket));
        pos = end + 1;
    }
    if (table.texDict.size() != keys.size()) __builtin_trap();
    for (const auto& [key, value] : table.texDict) {
        if (!keys.contains(key)) __builtin_trap();
        if (value.find(']') != std::string::npos || value.find("\\n") != std::string::npos) __builtin_trap();
        if (table.GetTextForDictionary(key) != value) __builtin_trap();
    }
    return 0;
}
