#pragma once
// The languages the game speaks: one text table each, under "Languages/" by its table name.
#include <optional>
#include <string_view>

namespace rb {

enum class Language { Chinese, English };

inline constexpr Language kLanguages[] = {Language::Chinese, Language::English};

// The short code of the command line and the settings file: "zh", "en".
constexpr std::string_view languageCode(Language l) {
    return l == Language::English ? "en" : "zh";
}
// The table's name under "Languages/".
constexpr std::string_view languageTable(Language l) {
    return l == Language::English ? "English" : "Chinese";
}
// The language's name in its own script, so that every player finds theirs.
constexpr std::string_view languageOwnName(Language l) {
    return l == Language::English ? "English" : "中文";
}

constexpr std::optional<Language> languageFromCode(std::string_view code) {
    for (Language l : kLanguages)
        if (languageCode(l) == code) return l;
    return std::nullopt;
}

}  // namespace rb
