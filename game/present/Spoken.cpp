/*
 * Builds short lines for a screen reader out of the text table. Say and RowInWords both go through
 * SpokenText, which finds the pattern and has FillIn put in the arguments.
 */
#include "present/Spoken.h"

#include "eng/announce.h"
#include "present/TextManager.h"
#include "shell/MatManager.h"

namespace rb {

std::string FillIn(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // Only a single digit between braces counts, so "{10}" is copied as it stands.
        if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' && pattern[i + 1] >= '0' &&
            pattern[i + 1] <= '9') {
            const auto n = std::size_t(pattern[i + 1] - '0');
            if (n < args.size()) {
                out += *(args.begin() + n);
                // Skips the digit and the closing brace; the loop's own step passes the opening
                // one. Inserted text is not scanned again, so an argument containing "{1}" stays
                // literal.
                i += 2;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

std::string SpokenText(std::string_view key, std::initializer_list<std::string_view> args) {
    // Looked up quietly: a table without the line leaves the player's log as it was.
    const TextManager* tex = MatManager::Tex.get();
    if (!tex) return {};
    auto it = tex->texDict.find(key);
    return it == tex->texDict.end() ? std::string() : FillIn(it->second, args);
}

void Say(std::string_view key, std::initializer_list<std::string_view> args) {
    if (eng::announcing()) eng::announce(SpokenText(key, args));
}

std::string RowInWords(const std::vector<bool>& row) {
    // A bit the row lacks is read as "0", so a short row still fills the pattern.
    auto bit = [&](std::size_t i) -> std::string_view { return i < row.size() && row[i] ? "1" : "0"; };
    if (row.size() >= 4) return SpokenText("SayRowHalf", {bit(0), bit(1), bit(2), bit(3)});
    return SpokenText("SayRow", {bit(0), bit(1), bit(2)});
}

}  // namespace rb
