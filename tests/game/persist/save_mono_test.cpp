// [Persist][Save][Mono] The game's own save file against the .NET runtime's BinaryFormatter (Mono): the
// C# programs in tools/mono are compiled with mcs when the tests start and run with mono.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "save_fixture.h"

namespace {

using boottest::valueIn;
namespace fs = std::filesystem;

// Wraps the text in single quotes, inside which a shell expands nothing. A quote within the text
// closes the string, adds an escaped quote and opens it again, so it's becomes 'it'\''s'.
std::string shellQuote(const std::string& s) {
    std::string q = "'";
    for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs one shell command and leaves its output and error text together in output, which is cleared
// first so that a reused string holds only the last command's text. The result is the exit code,
// or -1 if no pipe opened or the child did not exit normally.
int run(const std::string& command, std::string& output) {
    output.clear();
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    // pclose gives a wait status, not an exit code, so the code has to be unpacked; a child killed
    // by a signal has none and counts as -1.
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SaveMonoTest : public savetest::SaveTest {
protected:
    // Runs once before the suite's tests. It only records what went wrong, and SetUp turns the
    // record into a skip or a failure for each test.
    static void SetUpTestSuite() {
        std::string out;
        if (run("command -v mcs", out) != 0 || run("command -v mono", out) != 0) {
            skip_ =
                "mcs and mono (Debian mono-mcs, mono-runtime) are not installed; the interop tests need them";
            return;
        }
        tools_ = boottest::freshDir();
        for (const char* tool : {"nrbf_write", "nrbf_read"}) {
            const fs::path source = fs::path(RB_MONO_TOOLS_DIR) / (std::string(tool) + ".cs");
            // Messages are appended, so if both programs fail to compile, both reports are shown.
            if (run("mcs -nologo -out:" + shellQuote((tools_ / tool).string() + ".exe") + " " +
                        shellQuote(source.string()),
                    out) != 0)
                broken_ += "mcs failed on " + source.string() + ":\n" + out;
        }
    }
    static void TearDownTestSuite() {
        // The path is still empty when the tools were missing, and then there is nothing to
        // remove.
        if (!tools_.empty()) fs::remove_all(tools_);
    }
    // Both macros return from SetUp at once, so the base fixture is set up only when the tools are
    // ready.
    void SetUp() override {
        if (!skip_.empty()) GTEST_SKIP() << skip_;
        ASSERT_TRUE(broken_.empty()) << broken_;
        savetest::SaveTest::SetUp();
    }

    static inline std::string skip_, broken_;
    static inline fs::path tools_;
};

TEST_F(SaveMonoTest, TheRuntimeReadsTheGamesSaveWithItsKeysAndKinds) {
    save->StartUp();
    user->privacyPolicy = true;
    mis->currentPlay = 3;
    mis->maxSave = 5;
    ASSERT_TRUE(save->SaveData());
    std::string out;
    ASSERT_EQ(
        run("mono " + shellQuote((tools_ / "nrbf_read.exe").string()) + " " + shellQuote(saveFile().string()),
            out),
        0)
        << out;
    // The whole output is compared, so the count, the order of the entries and each stored kind
    // are checked along with the values.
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
        const fs::path planFile = tools_ / "plan.txt";
        // The unnamed stream closes at the end of this statement, so the plan is complete on disk
        // before mono opens it. Each plan line is a kind letter, a key and a value, parted by
        // tabs.
        std::ofstream(planFile, std::ios::binary) << plan;
        std::string out;
        EXPECT_EQ(run("mono " + shellQuote((tools_ / "nrbf_write.exe").string()) + " " +
                          shellQuote(planFile.string()) + " " + shellQuote(saveFile().string()),
                      out),
                  0)
            << out;
    };
    // Another program's extra entries, of kinds the game never writes, are ignored.
    monoWrite(
        "d\tvolume\t0.75\nb\tprivacyPolicy\ttrue\ni\tmaxSave\t6\ns\tidClient\tabc\n"
        "s\tuserStamp\t2024/5/17 下午 3:04:05\nl\tplayTime\t123456789012\ni\tcurrentPlay\t4\n");
    // The plan lists the keys in another order than the game does and leaves out buildSet; neither
    // makes the file a bad one.
    save->StartUp();
    EXPECT_EQ(log.count(eng::LogLevel::Error, ""), 0);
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
    // The start before this one set 6, so 0 shows that neither the old value nor the wrongly typed
    // 6 is taken over.
    EXPECT_EQ(mis->maxSave, 0);
}

}  // namespace
