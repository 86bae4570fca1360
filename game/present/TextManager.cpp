/*
 * Turns a language's text table into the map texDict and answers lookups from it. ReadTxtFirst
 * loads the resource that TablePath names, drops a byte-order mark and passes the text to
 * ParseTable, which rebuilds the map; GetTextForDictionary then returns copies of its values. The
 * language is static and shared by all instances, so SwitchLanguage sets it before the live
 * managers read again.
 */
#include "present/TextManager.h"

#include <cstdint>

#include "eng/engine.h"
#include "eng/log.h"
#include "eng/resources.h"
#include "present/ILocalized.h"

namespace rb {

namespace {

// The length of the white-space character at the front of s (UTF-8), or 0. White space is what the
// table's editors may leave around a value: ASCII spaces and controls, and the Unicode spaces
// (no-break, ideographic, ...) a Chinese input method types.
std::size_t spaceAt(std::string_view s) {
    if (s.empty()) return 0;
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char c = b(0);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
    if (c == 0xC2 && s.size() >= 2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;
    if (s.size() >= 3) {
        // The payload bits of a three-byte sequence: E3 80 80 gives 0x3000, the ideographic space.
        // The result counts only if the lead and continuation bytes pass the test below.
        std::uint32_t cp = ((c & 0x0Fu) << 12) | ((b(1) & 0x3Fu) << 6) | (b(2) & 0x3Fu);
        if ((c & 0xF0) == 0xE0 && (b(1) & 0xC0) == 0x80 && (b(2) & 0xC0) == 0x80 &&
            (cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
             cp == 0x205F || cp == 0x3000))
            return 3;
    }
    return 0;
}

// The same at the back: the length of the white-space character that ends s, or 0.
std::size_t spaceBefore(std::string_view s) {
    for (std::size_t n = 1; n <= 3 && n <= s.size(); ++n) {
        std::string_view tail = s.substr(s.size() - n);
        // The space must fill the whole tail: in "a b" the two-byte tail " b" starts with a space,
        // but 1 is not 2, so nothing is cut.
        if (spaceAt(tail) == n) return n;
    }
    return 0;
}

std::string_view trim(std::string_view s) {
    for (std::size_t n; (n = spaceAt(s)) > 0;) s.remove_prefix(n);
    for (std::size_t n; (n = spaceBefore(s)) > 0;) s.remove_suffix(n);
    return s;
}

}  // namespace

std::string TextManager::TablePath() {
    return kTableFolder + std::string(languageTable(language_));
}

void TextManager::SwitchLanguage(Language l) {
    UseLanguage(l);
    if (!eng::Engine::exists()) return;
    auto& engine = eng::Engine::current();
    // Tables come before labels, so that the refilled labels find the new language's values.
    for (TextManager* t : engine.findAll<TextManager>(true)) t->ReadTxtFirst();
    for (ILocalized* c : engine.findAll<ILocalized>(true)) c->ReloadTexts();
}

void TextManager::ReadTxtFirst() {
    const std::string path = TablePath();
    auto text = eng::Resources::loadText(path);
    if (!text) {
        // After a language switch the old entries would otherwise stay in use.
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
    // Text that ends in '\n' gives one last empty line, which has no ']' and is skipped.
    for (std::size_t pos = 0; pos <= text.size();) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        std::size_t first = line.find(']');
        if (first == std::string_view::npos) continue;
        std::string_view key = line.substr(0, first);
        std::string_view rest = line.substr(first + 1);
        // "MainS1] Start ]x" gives key "MainS1" and value "Start". Without a second ']' the whole
        // rest is taken, and trim removes the '\r' of a CRLF line.
        std::string_view value = trim(rest.substr(0, rest.find(']')));
        if (!texDict.emplace(std::string(key), std::string(value)).second)
            eng::Log::error("Key 重复: \"" + std::string(key) + "\" again on line " + std::to_string(lineNo) +
                            "; the first value stays.");
    }
    // Escapes are replaced after trimming, so a line break written at the edge of a value
    // survives.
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
