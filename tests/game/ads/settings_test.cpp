// [Ads][Settings] The advertising settings file: the shipped file, what a usable file may look like,
// and damaged files, which mean no advertising and never quote a value.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "ads/AdSettings.h"
#include "eng/resources.h"
#include "fake_sdk.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(AdSettings, TheShippedFileGivesFourWellFormedSetsAndUsesSetZero) {
    rb::AdSettings s = rb::AdSettings::load();
    ASSERT_TRUE(s.ok()) << s.error;
    EXPECT_EQ(s.select, 0);
    // An id is 14 characters, one letter and 13 hexadecimal digits; a key is 32 digits with no
    // leading letter. regex_match must cover the whole value, so a longer one fails too.
    const std::regex id("[A-Za-z][0-9a-fA-F]{13}"), key("[0-9a-fA-F]{32}");
    for (const rb::AdIds& ids : s.sets) {
        EXPECT_TRUE(std::regex_match(ids.appId, id)) << ids.appId;
        // Unlike the id checks around it, this one streams no value, so a failure does not print
        // the key.
        EXPECT_TRUE(std::regex_match(ids.appKey, key));
        EXPECT_TRUE(std::regex_match(ids.placementId, id)) << ids.placementId;
        EXPECT_TRUE(std::regex_match(ids.scenario, id)) << ids.scenario;
    }
    // The stand-in's defaults: banners load, the player is outside the EU.
    EXPECT_FALSE(s.standInFailsLoads);
    EXPECT_EQ(s.standInLocationCode, 2);
}

TEST(AdSettings, TheStandInSettingsTakeTheirWordsAndCodes) {
    const std::string good = adstest::kSettings;
    // The base text contains no standIn lines, so appending them neither repeats a key nor
    // disturbs the sets already given.
    rb::AdSettings s = rb::AdSettings::parse(good + "standIn.bannerLoads = fail\nstandIn.locationCode = 1\n");
    ASSERT_TRUE(s.ok()) << s.error;
    EXPECT_TRUE(s.standInFailsLoads);
    EXPECT_EQ(s.standInLocationCode, 1);
    // The opposite word and another code, so a parser that ignored either line could not pass both
    // halves.
    s = rb::AdSettings::parse(good + "standIn.bannerLoads = succeed\nstandIn.locationCode = 0\n");
    ASSERT_TRUE(s.ok()) << s.error;
    EXPECT_FALSE(s.standInFailsLoads);
    EXPECT_EQ(s.standInLocationCode, 0);
}

TEST(AdSettings, AnEditorsByteOrderMarkLineEndsSpacesAndCommentsAreAccepted) {
    // One text carries all the tolerated oddities: a UTF-8 byte order mark before the comment,
    // CRLF ends, a blank line, leading and trailing spaces, a tab before the equals sign, no
    // spaces around it, and a last line without an end.
    rb::AdSettings s = rb::AdSettings::parse(
        "\xEF\xBB\xBF# ads\r\n\r\n  set1.appId\t=  b0123456789abc "
        "\r\nset1.appKey=0123456789abcdef0123456789ABCDEF\r\n"
        "set1.bannerPlacement = c0123456789abc\r\nset1.showingScenario = d0123456789abc\r\nselect = 1");
    ASSERT_TRUE(s.ok()) << s.error;
    EXPECT_EQ(s.select, 1);
    EXPECT_EQ(s.sets[1].appId, "b0123456789abc");
    EXPECT_EQ(s.sets[1].appKey, "0123456789abcdef0123456789ABCDEF");
    EXPECT_EQ(s.sets[1].scenario, "d0123456789abc");
    // A set with no keys at all is allowed as long as it is not the selected one; here select is
    // 1, so the absence of set 0 is no error.
    EXPECT_FALSE(s.sets[0].complete());
    // Labels not in the file keep their defaults.
    EXPECT_FALSE(s.channel.empty());
    EXPECT_EQ(rb::AdSettings::parse(adstest::kSettings).channel, "ch_test");
}

TEST(AdSettings, ADamagedFileIsRefusedWithItsLineAndWithoutTheValue) {
    const std::string good = adstest::kSettings;
    // 16 + 16 + 1 = 33 digits, where a key takes 32.
    const std::string secret = "0123456789abcdef0123456789abcdef0";  // one digit too many
    struct Case {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"", "set 0 (the default) is not given"},
        {"select = 1\n" + good, "line 2: select is given twice"},
        {good + "select: 3\n", "line 14: expected \"key = value\""},
        {good + "= 3\n", "line 14: expected \"key = value\""},
        {good + "volume = 3\n", "line 14: unknown key volume"},
        {good + "set4.appId = a0123456789abc\n", "line 14: unknown key set4.appId"},
        {"select = 4\n", "line 1: select must be 0, 1, 2 or 3"},
        {"select = 01\n", "line 1: select must be 0, 1, 2 or 3"},
        {"set0.appKey = " + secret + "\n", "line 1: set0.appKey must be 32 hexadecimal digits"},
        {"set0.appKey = 0123456789abcdef0123456789abcdeg\n",
         "line 1: set0.appKey must be 32 hexadecimal digits"},
        {"set0.appId = 0123456789abcd\n", "line 1: set0.appId must be a letter and 13 hexadecimal digits"},
        {"set0.bannerPlacement = b0123456789ab\n",
         "line 1: set0.bannerPlacement must be a letter and 13 hexadecimal digits"},
        {"set0.showingScenario = \n",
         "line 1: set0.showingScenario must be a letter and 13 hexadecimal digits"},
        {good + "set3.appId = a0123456789abc\n", "set 3 is incomplete: set3.appKey is missing"},
        {"channel = " + std::string(65, 'a') + "\n",
         "line 1: channel must be 1 to 64 letters, digits, '_', '-' or '.'"},
        {"customValue = two words\n", "line 1: customValue must be 1 to 64 letters, digits, '_', '-' or '.'"},
        {std::string(rb::AdSettings::kMaxBytes + 1, '#'), "larger than 16 KiB"},
        {good + std::string("set1.appId = a0123456789ab\xC3\xA9\n"),
         "line 14: set1.appId must be a letter and 13 hexadecimal digits"},
        {good + std::string("se\0t = 1\n", 9), "line 14: expected \"key = value\""},
        {good + "standIn.bannerLoads = no\n", "line 14: standIn.bannerLoads must be succeed or fail"},
        {good + "standIn.locationCode = 3\n", "line 14: standIn.locationCode must be 0, 1 or 2"},
        {good + "standIn.locationCode = 11\n", "line 14: standIn.locationCode must be 0, 1 or 2"},
    };
    for (const Case& c : cases) {
        // Names the failing case by its start; the oversized case would otherwise print more than
        // 16 KiB.
        SCOPED_TRACE(c.text.substr(0, 80));
        rb::AdSettings s = rb::AdSettings::parse(c.text);
        EXPECT_FALSE(s.ok());
        // The whole message is compared, so a changed wording or line number fails here.
        EXPECT_EQ(s.error, c.error);
        // The first 16 digits are enough to catch a message that quotes only part of the key. The
        // other damaged key starts with the same digits, so it is covered as well.
        EXPECT_EQ(s.error.find(secret.substr(0, 16)), std::string::npos);
    }
}

class AdSettingsFile : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = rbtest::freshTempDir("rb_ads_");
        // A fatal failure in SetUp keeps the test body from running, so no test writes to paths
        // built from an empty directory name.
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(AdSettingsFile, AMissingOrOversizedFileIsRefusedBeforeReading) {
    EXPECT_EQ(rb::AdSettings::loadFile((dir / "ads.txt").string()).error,
              (dir / "ads.txt").string() + " not found");
    // A directory under the expected name must be refused like a missing file.
    fs::create_directory(dir / "ads.txt");
    EXPECT_EQ(rb::AdSettings::loadFile((dir / "ads.txt").string()).error,
              (dir / "ads.txt").string() + " not found");

    const fs::path big = dir / "big.txt";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // file is resized.
    std::ofstream(big) << "select = 0\n";
    // 1 << 32 bytes is 4 GiB; the shift needs the wide type, as a 32-bit int cannot hold it.
    fs::resize_file(big, std::uintmax_t{1} << 32);  // sparse: no disk used, far too large to read
    EXPECT_EQ(rb::AdSettings::loadFile(big.string()).error, big.string() + " is larger than 16 KiB");

    const fs::path good = dir / "good.txt";
    std::ofstream(good) << adstest::kSettings;
    rb::AdSettings s = rb::AdSettings::loadFile(good.string());
    EXPECT_TRUE(s.ok()) << s.error;
    EXPECT_EQ(s.select, 2);
    std::ofstream(good, std::ios::app) << "oops\n";
    EXPECT_EQ(rb::AdSettings::loadFile(good.string()).error,
              good.string() + " line 14: expected \"key = value\"");
}

}  // namespace
