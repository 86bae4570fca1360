#pragma once
// TextManager: the text table "Languages/Chinese" (or "Languages/English" when the player picks English),
// read at every start-up of its registry, and lookups by key or by key family (a level's name under its
// key in the level catalogue, "MainS" + level; "Binary" + step, "Guide" + panel).
//
// Table format: lines split at '\n'; a line with ']' is an entry whose key is everything before the
// first ']' (untrimmed) and whose value is the text up to the next ']' (or the line's end), trimmed of
// white space. "\n" in a value is a line break. The first of two equal keys wins.
#include <map>
#include <string>
#include <string_view>

#include "eng/component.h"
#include "present/Language.h"
#include "shell/IStartUp.h"
#include "shell/LevelCatalogue.h"

namespace rb {

class TextManager : public eng::Component, public IStartUp {
    RB_COMPONENT(TextManager)
public:
    static constexpr const char* kTableFolder = "Languages/";

    // The language every registry reads from now on; Chinese unless the player or --lang chose another.
    static Language CurrentLanguage() { return language_; }
    static void UseLanguage(Language l) { language_ = l; }
    // "Languages/" followed by the current language's table name.
    static std::string TablePath();
    // Uses the language at once: every live TextManager reads its table again, then every live ILocalized
    // fills its labels anew. The run, the panels shown and the machine's state stay as they are.
    static void SwitchLanguage(Language l);

    std::map<std::string, std::string, std::less<>> texDict;

    void StartUp() override { ReadTxtFirst(); }
    // Loads the table resource; a missing one is logged and leaves the table empty.
    void ReadTxtFirst();
    // Replaces the table with the entries of this text (the parsing of ReadTxtFirst).
    void ParseTable(std::string_view text);

    // The value, or the empty text (with an error line) when the key is absent.
    std::string GetTextForDictionary(std::string_view key) const;
    // Level i's name; a number no level has is looked up in the same key family, and reported missing.
    std::string GetMainSelectMenu(int i) const {
        const LevelRow* row = levelRow(i);
        return row ? GetTextForDictionary(row->nameKey) : GetTextForDictionary("MainS" + std::to_string(i));
    }
    std::string GetBinarySpeak(int n) const { return GetTextForDictionary("Binary" + std::to_string(n)); }
    std::string GetGuideText(int x) const { return GetTextForDictionary("Guide" + std::to_string(x)); }
    std::string GetTipsText(std::string_view key) const { return GetTextForDictionary(key); }

private:
    static inline Language language_ = Language::Chinese;
};

}  // namespace rb
