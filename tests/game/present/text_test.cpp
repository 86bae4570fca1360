// [Present][Text] The text table: its parsing rules, lookups by key and family, a missing or odd table,
// and the label filler.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "eng/log.h"
#include "eng/resources.h"
#include "eng/ui/ui.h"
#include "present/ChineseTextOne.h"
#include "present/TextManager.h"
#include "shell/MatManager.h"
#include "temp_dir.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using Table = std::map<std::string, std::string, std::less<>>;

// Tests of the text table through a TextManager sitting on a scene object. A test either hands
// table text straight to ParseTable, or writes a file with useTable and lets StartUp read it
// through the resource root; it then compares texDict or asks the lookup methods, and checks what
// reached the captured log. The resource root outlives a single test, so each test has to leave it
// as it found it.
class TextTest : public rbtest::EngineTest {
protected:
    eng::LogCapture log;
    rb::TextManager* tex = nullptr;
    // Read while the fixture is constructed, before a test can move the root, so TearDown has the
    // right value to put back.
    std::string oldRoot = eng::Resources::root();
    fs::path assets;

    void SetUp() override {
        scene([&](eng::Scene& s) { tex = &s.createObject("Registry").addComponent<rb::TextManager>(); });
    }
    void TearDown() override {
        // The root is put back before the folder goes, so it does not point at a deleted
        // directory.
        eng::Resources::setRoot(oldRoot);
        if (!assets.empty()) fs::remove_all(assets);
    }
    // A table file of our own under a fresh asset root.
    void useTable(const std::string& text) {
        // A second call in one test keeps the folder and overwrites the file, so only the table's
        // content changes between two StartUp calls.
        if (assets.empty()) assets = rbtest::freshTempDir("rb_text_");
        fs::create_directories(assets / "Languages");
        // Binary mode keeps line ends and byte-order marks as given. The temporary stream closes
        // at the end of the statement, so the text is on disk before anything reads it.
        std::ofstream(assets / "Languages" / "Chinese.txt", std::ios::binary) << text;
        eng::Resources::setRoot(assets.string());
    }
};

TEST_F(TextTest, EntriesFollowTheTableRules) {
    // A line is split at its brackets: the first part is the key, the second the value, and the
    // rest is dropped, so cut]kept]lost gives cut and kept. Values are trimmed, ideographic spaces
    // included, but keys are not. The doubled backslash puts a backslash and an n in the table,
    // which become a line feed.
    tex->ParseTable(
        "# a heading without the bracket adds nothing\n"
        "\n"
        "plain]  value with spaces  \n"
        "cut]kept]lost after the second bracket]\n"
        " spaced]the key keeps its space\n"
        "lines]one\\ntwo\n"
        "crlf]windows\r\n"
        "empty]\n"
        "wide]\u3000全角空格\u3000\n"
        "]no key\n"
        "last]no line feed at the end");
    EXPECT_EQ(tex->texDict, (Table{{"plain", "value with spaces"},
                                   {"cut", "kept"},
                                   {" spaced", "the key keeps its space"},
                                   {"lines", "one\ntwo"},
                                   {"crlf", "windows"},
                                   {"empty", ""},
                                   {"wide", "全角空格"},
                                   {"", "no key"},
                                   {"last", "no line feed at the end"}}));
    EXPECT_TRUE(log.lines().empty());

    EXPECT_EQ(tex->GetTextForDictionary("spaced"), "");
    EXPECT_TRUE(log.contains("Not the key for Dictionary. Key spaced"));
    EXPECT_EQ(tex->GetTextForDictionary(" spaced"), "the key keeps its space");
}

TEST_F(TextTest, LineEndsOfEitherKindGiveTheSameTable) {
    const std::string lf = "a] 1 \nb]2]x\nc]three\\nlines\n";
    std::string crlf;
    // Only real line feeds are widened; the backslash and n inside the third entry are two
    // ordinary characters and pass unchanged.
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    tex->ParseTable(lf);
    Table fromLf = tex->texDict;
    tex->ParseTable(crlf);
    EXPECT_EQ(tex->texDict, fromLf);
}

TEST_F(TextTest, ARepeatedKeyKeepsTheFirstValueAndReadingGoesOn) {
    tex->ParseTable("k]first\nk]second\nafter]still read\n");
    EXPECT_EQ(tex->texDict, (Table{{"k", "first"}, {"after", "still read"}}));
    // Fatal because the next checks index the first line; the exact count also shows that the
    // entry after the duplicate raised nothing.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, eng::LogLevel::Error);
    EXPECT_TRUE(log.lines()[0].text.starts_with("Key 重复")) << log.lines()[0].text;
}

TEST_F(TextTest, FamiliesBuildTheirKeysFromANumber) {
    tex->ParseTable("MainS3]与门\nBinary7]七\nGuide0]引导\nADSign0]下一关\ntip]提示\n");
    EXPECT_EQ(tex->GetMainSelectMenu(3), "与门");
    EXPECT_EQ(tex->GetBinarySpeak(7), "七");
    EXPECT_EQ(tex->GetGuideText(0), "引导");
    EXPECT_EQ(tex->GetTipsText("tip"), "提示");
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(tex->GetMainSelectMenu(10), "");
    EXPECT_TRUE(log.contains("Not the key for Dictionary. Key MainS10"));
}

TEST_F(TextTest, TheTableIsReadAnewFromTheResourceAtEachStartUp) {
    // The literal is split after the mark because a hex escape takes every hex digit that follows,
    // and the f of first is one. If the mark were not dropped, it would become part of the first
    // key.
    useTable(
        "\xEF\xBB\xBF"
        "first]一\nold]旧\n");  // an editor's byte-order mark
    tex->StartUp();
    EXPECT_EQ(tex->texDict, (Table{{"first", "一"}, {"old", "旧"}}));
    useTable("first]二\n");
    tex->StartUp();
    EXPECT_EQ(tex->texDict, (Table{{"first", "二"}}));
}

TEST_F(TextTest, AMissingTableIsReportedAndEveryLabelStaysEmpty) {
    // A leftover entry, so the empty table below shows that StartUp cleared it and not merely that
    // nothing was ever loaded.
    tex->ParseTable("stale]x\n");
    assets = rbtest::freshTempDir("rb_text_");
    eng::Resources::setRoot(assets.string());
    tex->StartUp();
    EXPECT_TRUE(tex->texDict.empty());
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines()[0].level, eng::LogLevel::Error);
    EXPECT_NE(log.lines()[0].text.find("Languages/Chinese"), std::string::npos);
    EXPECT_EQ(tex->GetMainSelectMenu(0), "");
}

TEST_F(TextTest, ALabelIsFilledFromItsKeyWhenItStarts) {
    useTable("hello]你好\n");
    eng::Text* label = nullptr;
    eng::Text* unknown = nullptr;
    scene([&](eng::Scene& s) {
        // The table published and read before any label starts, as the scene registry does it.
        auto& table = s.createObject("Registry").addComponent<rb::TextManager>();
        table.StartUp();
        rb::MatManager::Tex = &table;
        auto& canvas = s.createObject("Canvas");
        canvas.addComponent<eng::Canvas>();
        auto make = [&](const char* name, const char* key) {
            auto& o = canvas.createChild(name);
            auto* t = &o.addComponent<eng::Text>();
            // With a text already in place, the empty result for the unknown key proves that the
            // label was overwritten.
            t->text = "placeholder";
            auto& c = o.addComponent<rb::ChineseTextOne>();
            c.key = key;
            c.editorSetup();
            return t;
        };
        label = make("Label", "hello");
        unknown = make("Unknown", "nope");
    });
    frame();
    EXPECT_EQ(label->text, "你好");
    EXPECT_EQ(unknown->text, "");
    EXPECT_TRUE(log.contains("Not the key for Dictionary. Key nope"));
}

}  // namespace
