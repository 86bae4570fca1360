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
// The language tag a document in it carries: "zh-CN", "en".
constexpr std::string_view languageTag(Language l) {
    return l == Language::English ? "en" : "zh-CN";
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

// The game's language for a locale's language tag ("zh-CN", "en-US", "zh", "pt-BR"): Chinese for any
// Chinese, English for any other language; none for the empty tag of a locale that names no language.
constexpr std::optional<Language> languageOfLocale(std::string_view tag) {
    if (tag.empty()) return std::nullopt;
    const bool chinese = tag.size() >= 2 && (tag[0] == 'z' || tag[0] == 'Z') &&
                         (tag[1] == 'h' || tag[1] == 'H') &&
                         (tag.size() == 2 || tag[2] == '-' || tag[2] == '_');
    return chinese ? Language::Chinese : Language::English;
}

// The language a start uses: the command line's for that run, else the one the settings file names,
// else the locale's; Chinese, the game's own, when none of them names one.
constexpr Language startLanguage(std::optional<Language> commandLine, std::optional<Language> settings,
                                 std::string_view localeTag) {
    if (commandLine) return *commandLine;
    if (settings) return *settings;
    return languageOfLocale(localeTag).value_or(Language::Chinese);
}

}  // namespace rb
