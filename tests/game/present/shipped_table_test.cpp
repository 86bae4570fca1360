// [Present][Text][Scenes] The tables the game ships against the real scenes: both tables hold every key
// the game asks for and every key the scenes' labels name, and the English one holds no Chinese.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "boot_fixture.h"
#include "present/ChineseTextOne.h"
#include "present/TextManager.h"
#include "shell/LevelCatalogue.h"

namespace {

// The shipped table has every key the game asks for, and every key the scenes' labels name.
class ShippedTableTest : public boottest::GameTest {};

TEST_F(ShippedTableTest, HoldsEveryKeyTheGameAsksFor) {
    std::set<std::string> keys = {"ADSign0"};
    for (const rb::LevelRow& row : rb::kLevels) keys.insert(std::string(row.nameKey));
    for (int i = 1; i <= 7; ++i) keys.insert("Binary" + std::to_string(i));
    for (int i = 0; i <= 2; ++i) keys.insert("Guide" + std::to_string(i));
    for (const char* tip : {"TipLesson", "TipTable", "TipAND", "TipOR", "TipNOT", "TipNAND", "TipXOR",
                            "TipHalf", "TipFull", "TipSpeed"})
        keys.insert(tip);
    for (const char* privacy : {"PrivacyTitle", "PrivacyBody", "PrivacySure", "PrivacyCancel"})
        keys.insert(privacy);
    // What a screen reader is told, and the names of buttons that show a mark or a bit.
    for (const char* said : {"SayRow", "SayRowHalf", "SayRowRight", "SayRowWrong", "SayTile", "SayPlace",
                             "SayLower", "SayHigher", "SayMenu", "SayMenuOf", "PanelTableDone",
                             "PanelLevelDone", "FullSumCaption", "FullSpeed"})
        keys.insert(said);
    // Every scene's labels, in the menu and in a level.
    for (int sceneIndex : {1, 2}) {
        engine.openScene(sceneIndex);
        for (auto* c : engine.findAll<rb::ChineseTextOne>(true)) keys.insert(c->key);
    }
    rb::TextManager* tex = engine.findAll<rb::TextManager>().at(0);
    // Both tables, read by the same code: the same keys, every one the game asks for, none left empty.
    std::map<rb::Language, std::set<std::string>> tableKeys;
    for (rb::Language lang : rb::kLanguages) {
        SCOPED_TRACE(std::string(rb::languageTable(lang)));
        rb::TextManager::UseLanguage(lang);
        log.clear();
        tex->StartUp();
        for (const auto& l : log.lines()) EXPECT_NE(l.level, eng::LogLevel::Error) << l.text;
        for (const auto& k : keys) {
            auto it = tex->texDict.find(k);
            EXPECT_TRUE(it != tex->texDict.end() && !it->second.empty()) << k;
        }
        for (const auto& [k, v] : tex->texDict) {
            tableKeys[lang].insert(k);
            EXPECT_FALSE(v.empty()) << k;
        }
    }
    rb::TextManager::UseLanguage(rb::Language::Chinese);
    EXPECT_EQ(tableKeys[rb::Language::English], tableKeys[rb::Language::Chinese]);
}

// Nothing in the English table was left untranslated: no Chinese characters or punctuation in it.
TEST_F(ShippedTableTest, TheEnglishTableHoldsNoChinese) {
    rb::TextManager::UseLanguage(rb::Language::English);
    engine.openScene(1);
    rb::TextManager::UseLanguage(rb::Language::Chinese);
    rb::TextManager* tex = engine.findAll<rb::TextManager>().at(0);
    for (const auto& [k, v] : tex->texDict)
        for (unsigned char c : v) EXPECT_LT(c, 0xE2) << k << ": " << v;  // lead bytes of U+2000 and up
}

}  // namespace
