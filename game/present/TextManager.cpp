/*
 * Reads the current language's table into `texDict` and answers lookups from it. The language is
 * one static value shared by all tables, so it has to be set before a table is read. ReadTxtFirst
 * loads the text and ParseTable splits it; SwitchLanguage repeats this for live tables and then
 * has the labels refilled.
 */
#include "present/TextManager.h"

#include "eng/application.h"
#include "eng/engine.h"
#include "eng/log.h"
#include "eng/resources.h"
#include "eng/text.h"
#include "present/ILocalized.h"

namespace rb {

std::string TextManager::TablePath() {
    return kTableFolder + std::string(languageTable(language_));
}

void TextManager::SwitchLanguage(Language l) {
    UseLanguage(l);
    eng::Application::languageShown(std::string(languageTag(l)));
    // With no engine there is nothing live to refresh; the language set above is used by the next
    // table read.
    if (!eng::Engine::exists()) return;
    auto& engine = eng::Engine::current();
    // Tables come first, because ReloadTexts looks its text up in them. TextsReloaded runs in a
    // loop of its own, so that it finds all the labels already in the new language.
    for (TextManager* t : engine.findAll<TextManager>(true)) t->ReadTxtFirst();
    const auto localized = engine.findAll<ILocalized>(true);
    for (ILocalized* c : localized) c->ReloadTexts();
    for (ILocalized* c : localized) c->TextsReloaded();
}

void TextManager::ReadTxtFirst() {
    const std::string path = TablePath();
    auto text = eng::Resources::loadText(path);
    if (!text) {
        // Dropping the old entries keeps texts of the previous language from showing under the new
        // one.
        texDict.clear();
        eng::Log::error("Text table \"" + path + "\" not found under " + eng::Resources::root() +
                        "; every label stays empty.");
        return;
    }
    std::string_view all = *text;
    // An editor's byte-order mark is not part of the first key.
    if (all.starts_with("\xEF\xBB\xBF")) all.remove_prefix(3);
    ParseTable(all);
}

void TextManager::ParseTable(std::string_view text) {
    texDict.clear();
    std::size_t lineNo = 0;
    // `<=` lets a last line without '\n' through; `pos` then becomes size + 1 and ends the loop.
    // Text ending in '\n' gives one empty last line, skipped for want of a ']'.
    for (std::size_t pos = 0; pos <= text.size();) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        // "Play] Start ] note" gives the key "Play" and the value "Start"; what follows the second
        // ']' is dropped.
        std::size_t first = line.find(']');
        if (first == std::string_view::npos) continue;
        std::string_view key = line.substr(0, first);
        std::string_view rest = line.substr(first + 1);
        // What the table's editors may leave around a value: ASCII spaces and controls, and the Unicode
        // spaces a Chinese input method types.
        std::string_view value = eng::trim(rest.substr(0, rest.find(']')), eng::Blank::Unicode);
        if (!texDict.emplace(std::string(key), std::string(value)).second)
            eng::Log::error("Key 重复: \"" + std::string(key) + "\" again on line " + std::to_string(lineNo) +
                            "; the first value stays.");
    }
    // Done after trimming, so a line break written at either end of a value survives.
    for (auto& [key, value] : texDict) {
        for (std::size_t at = 0; (at = value.find("\\n", at)) != std::string::npos;) {
            value.replace(at, 2, "\n");
            at += 1;
        }
    }
}

std::string TextManager::GetTextForDictionary(std::string_view key) const {
    auto it = texDict.find(key);
    if (it == texDict.end()) {
        eng::Log::error("Not the key for Dictionary. Key " + std::string(key));
        return {};
    }
    return it->second;
}

}  // namespace rb
