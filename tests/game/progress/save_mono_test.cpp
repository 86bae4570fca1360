// [Persist][Save][Mono] The game's own save file against the .NET runtime's BinaryFormatter (Mono): the
// C# programs in tools/mono are compiled with mcs when the tests start and run with mono.
#include <gtest/gtest.h>

#include <cstdio>

#include "mono_tools.h"
#include "save_fixture.h"

namespace {

using boottest::valueIn;
namespace fs = std::filesystem;

using rbtest::runShell;
using rbtest::shellQuote;

using SaveMonoTest = monotest::MonoSuite<savetest::SaveTest>;

TEST_F(SaveMonoTest, TheRuntimeReadsTheGamesSaveWithItsKeysAndKinds) {
    save->StartUp();
    user->privacyPolicy = true;
    mis->currentPlay = 3;
    mis->maxSave = 5;
    ASSERT_TRUE(save->SaveData());
    std::string out;
    ASSERT_EQ(
        runShell("mono " + shellQuote(mono_.exe("nrbf_read")) + " " + shellQuote(saveFile().string()), out),
        0)
        << out;
    EXPECT_EQ(out,
              "comparer\tGenericEqualityComparer`1\ncount\t6\n"
              "entry\tbuildSet\tSystem.String\tStandard\n"
              "entry\tidClient\tSystem.String\t" +
                  user->idClient +
                  "\n"
                  "entry\tuserStamp\tSystem.String\t" +
                  user->userStamp +
                  "\n"
                  "entry\tprivacyPolicy\tSystem.Boolean\ttrue\n"
                  "entry\tcurrentPlay\tSystem.Int32\t3\n"
                  "entry\tmaxSave\tSystem.Int32\t5\n");
}

TEST_F(SaveMonoTest, TheGameReadsASaveTheRuntimeWrote) {
    auto monoWrite = [&](const std::string& plan) {
        const fs::path planFile = mono_.dir / "plan.txt";
        std::ofstream(planFile, std::ios::binary) << plan;
        std::string out;
        EXPECT_EQ(runShell("mono " + shellQuote(mono_.exe("nrbf_write")) + " " +
                               shellQuote(planFile.string()) + " " + shellQuote(saveFile().string()),
                           out),
                  0)
            << out;
    };
    // Another program's extra entries, of kinds the game never writes, are ignored.
    monoWrite(
        "d\tvolume\t0.75\nb\tprivacyPolicy\ttrue\ni\tmaxSave\t6\ns\tidClient\tabc\n"
        "s\tuserStamp\t2024/5/17 下午 3:04:05\nl\tplayTime\t123456789012\ni\tcurrentPlay\t4\n");
    save->StartUp();
    EXPECT_EQ(log.count(eng::LogLevel::Error), 0);
    EXPECT_FALSE(fs::exists(badFile()));
    EXPECT_TRUE(user->privacyPolicy);
    EXPECT_EQ(user->idClient, "abc");
    EXPECT_EQ(user->userStamp, "2024/5/17 下午 3:04:05");
    EXPECT_EQ(mis->currentPlay, 4);
    EXPECT_EQ(mis->maxSave, 6);

    // One of ours of another kind is not.
    monoWrite("s\tidClient\tabc\ns\tuserStamp\tx\ni\tcurrentPlay\t4\nd\tmaxSave\t6\n");
    log.clear();
    save->StartUp();
    EXPECT_TRUE(fs::exists(badFile()));
    EXPECT_TRUE(log.containsSubstring("\"maxSave\""));
    EXPECT_EQ(mis->maxSave, 0);
}

}  // namespace
