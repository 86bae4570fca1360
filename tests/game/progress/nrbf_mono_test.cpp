// [Persist][Nrbf][Mono] The save-file codec against the .NET runtime's own BinaryFormatter (Mono): the C#
// programs in tools/mono are compiled with mcs when the tests start and run with mono.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "mono_tools.h"
#include "progress/nrbf.h"

namespace {

namespace fs = std::filesystem;
using rb::nrbf::Dictionary;
using rb::nrbf::Value;
using Bytes = std::vector<std::uint8_t>;

using rbtest::runShell;
using rbtest::shellQuote;

// The escaping of tools/mono/nrbf_write.cs (input) and nrbf_read.cs (output).
std::string planField(const std::string& s) {
    // Tabs separate the fields of a plan and line feeds end its entries, so neither may appear raw
    // inside a key or value. The backslash is doubled as well, which keeps a real tab distinct
    // from a backslash followed by t.
    std::string e;
    for (const char c : s)
        e += c == '\\' ? "\\\\" : c == '\t' ? "\\t" : c == '\n' ? "\\n" : std::string(1, c);
    return e;
}
// Builds the text expected from the reader program, which also escapes carriage returns and other
// control characters; byte 0x01 comes out as \x01. The cast to unsigned matters where char is
// signed: the bytes of Chinese text would be negative there and pass for control characters.
std::string printed(const std::string& s) {
    std::string e;
    for (const char c : s) {
        if (c == '\\')
            e += "\\\\";
        else if (c == '\t')
            e += "\\t";
        else if (c == '\n')
            e += "\\n";
        else if (c == '\r')
            e += "\\r";
        else if (static_cast<unsigned char>(c) < 0x20) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            e += hex;
        } else
            e += c;
    }
    return e;
}

// Turns a dictionary into a plan, one line per entry in the same order: a type letter, the key and
// the value, so maxSave with 0 becomes i, maxSave and 0 with tabs between. The closing line feed
// lets tests append further lines directly.
std::string specOf(const Dictionary& d) {
    std::string plan;
    for (const auto& [key, value] : d) {
        if (const auto* s = std::get_if<std::string>(&value))
            plan += "s\t" + planField(key) + "\t" + planField(*s);
        else if (const auto* i = std::get_if<std::int32_t>(&value))
            plan += "i\t" + planField(key) + "\t" + std::to_string(*i);
        else
            plan += "b\t" + planField(key) + "\t" + (std::get<bool>(value) ? "true" : "false");
        plan += "\n";
    }
    return plan;
}

// The order of entries counts: tests insert and erase by position, and privacyPolicy must stay at
// index 3 for the case that removes it.
Dictionary newUser() {
    return {{"buildSet", "Standard"},
            {"idClient", "5d0c8a4e-2f61-4b7a-9c3e-81f0a6d2b947"},
            {"userStamp", "2024/5/17 下午 3:04:05"},
            {"privacyPolicy", false},
            {"currentPlay", 0},
            {"maxSave", 0}};
}

// Runs the codec and the .NET runtime against each other in both directions: monoWrite turns a
// plan into the runtime's bytes, and monoRead turns our bytes into the runtime's printed view.
// Both use fixed file names in the one folder shared by the suite, so each call overwrites the
// files of the one before and calls must not overlap.
class NrbfMono : public monotest::MonoSuite<::testing::Test> {
protected:
    // A file that cannot be opened yields no bytes, so a failed writer run also shows up as a
    // mismatch in the caller.
    static Bytes slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    // The file the runtime writes for a plan (format in tools/mono/nrbf_write.cs).
    static Bytes monoWrite(const std::string& plan) {
        const fs::path planFile = mono_.dir / "plan.txt", file = mono_.dir / "mono.data";
        // The stream is a temporary and closes at the semicolon, so the plan is complete before
        // mono opens it.
        std::ofstream(planFile, std::ios::binary) << plan;
        std::string out;
        const int status = runShell("mono " + shellQuote(mono_.exe("nrbf_write")) + " " +
                                        shellQuote(planFile.string()) + " " + shellQuote(file.string()),
                                    out);
        // Must be a non-fatal check, since the fatal kind cannot be used in a function that
        // returns a value. The caller therefore goes on with whatever was written.
        EXPECT_EQ(status, 0) << out;
        return slurp(file);
    }

    // What the runtime makes of our file (format in tools/mono/nrbf_read.cs).
    static std::string monoRead(const Bytes& bytes) {
        const fs::path file = mono_.dir / "ours.data";
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        std::string out;
        const int status =
            runShell("mono " + shellQuote(mono_.exe("nrbf_read")) + " " + shellQuote(file.string()), out);
        EXPECT_EQ(status, 0) << out;
        return out;
    }
};

TEST_F(NrbfMono, OurBytesEqualTheRuntimes) {
    Dictionary many;
    for (int i = 0; i < 40; ++i)
        many.emplace_back("key" + std::to_string(i), i % 2 ? Value{i * 1000} : Value{"t"});
    // The lengths 127, 128 and 20000 need one, two and three bytes in the format's length prefix,
    // which carries seven bits per byte. The integers include a negative one and the largest
    // Int32.
    const std::vector<Dictionary> cases = {
        newUser(),
        {},
        {{"maxSave", 9}},
        {{"a", -1}, {"b", true}, {"c", "x"}, {"d", 2147483647}},  // the first growth of the buckets
        many,
        {{"short", std::string(127, 's')},
         {"medium", std::string(128, 'm')},
         {"long", std::string(20000, 'l')}},
        // Empty texts are one shared object in .NET, and its id bookkeeping shows in the ids that follow.
        {{"", ""}, {"a", ""}, {"b", "关卡"}, {"c", ""}, {"d", "x"}},
        {{"a", ""}, {"", ""}, {"c", "y"}},
        {{"a", "x"}, {"", ""}, {"c", 1}, {"d", ""}, {"e", false}, {"f", ""}, {"g", ""}},
    };
    for (std::size_t c = 0; c < cases.size(); ++c) {
        const Bytes theirs = monoWrite(specOf(cases[c]));
        const Bytes ours = rb::nrbf::writeDictionary(cases[c]);
        // Finds the first differing byte for the message. When one output is a prefix of the
        // other, this stops at the shorter length, and the sizes printed beside it tell the two
        // apart.
        std::size_t i = 0;
        while (i < ours.size() && i < theirs.size() && ours[i] == theirs[i]) ++i;
        EXPECT_TRUE(ours == theirs) << "case " << c << ": first difference at byte " << i << " of "
                                    << ours.size() << " (runtime: " << theirs.size() << ")";
    }
}

TEST_F(NrbfMono, TheRuntimeReadsOurFile) {
    Dictionary d = newUser();
    d.emplace_back("currentPlay2", -7);
    d.emplace_back("privacy", true);
    d.emplace_back("note", "tab\there\nand a line");
    // The reader prints the comparer and the count before the entries. The whole text is compared
    // at once, so a change in entry order fails too.
    std::string expected = "comparer\tGenericEqualityComparer`1\ncount\t" + std::to_string(d.size()) + "\n";
    for (const auto& [key, value] : d) {
        expected += "entry\t" + printed(key) + "\t";
        if (const auto* s = std::get_if<std::string>(&value))
            expected += "System.String\t" + printed(*s);
        else if (const auto* i = std::get_if<std::int32_t>(&value))
            expected += "System.Int32\t" + std::to_string(*i);
        else
            expected += std::string("System.Boolean\t") + (std::get<bool>(value) ? "true" : "false");
        expected += "\n";
    }
    EXPECT_EQ(monoRead(rb::nrbf::writeDictionary(d)), expected);
}

TEST_F(NrbfMono, WeReadWhatTheRuntimeWrites) {
    const std::string six = specOf(newUser());
    Dictionary reordered = newUser();
    // The expected dictionary is reversed along with the plan, so reading has to keep the order of
    // the file, not restore a fixed one.
    std::reverse(reordered.begin(), reordered.end());
    Dictionary extra = newUser();
    // Lands between idClient and userStamp, so an unfamiliar key is met in the middle of the known
    // ones and not just at the end.
    extra.insert(extra.begin() + 2, {"volume", 7});
    extra.emplace_back("muted", true);
    extra.emplace_back("nickname", "小明");
    Dictionary noPrivacy = newUser();
    noPrivacy.erase(noPrivacy.begin() + 3);
    Dictionary many;
    for (int i = 0; i < 40; ++i) many.emplace_back("k" + std::to_string(i), i);

    struct Case {
        const char* name;
        std::string plan;
        Dictionary expected;
    };
    // Plans written by hand cover what specOf cannot express. In the shared strings case, b takes
    // the value of a, giving x, and c takes the key text a itself. In the last case, removing a
    // frees the first slot and c moves into it, so c is expected ahead of b although it was added
    // later.
    const std::vector<Case> cases = {
        {"other key order", specOf(reordered), reordered},
        {"extra keys", specOf(extra), extra},
        {"no privacyPolicy", specOf(noPrivacy), noPrivacy},
        {"40 keys", specOf(many), many},
        {"shared strings", "s\ta\tx\nr\tb\ta\nk\tc\ta\n", {{"a", "x"}, {"b", "x"}, {"c", "a"}}},
        {"types when needed", six + "format\ttypesWhenNeeded\n", newUser()},
        {"xsd strings", six + "format\txsdString\n", newUser()},
        {"full assembly names", six + "format\tfullAssembly\n", newUser()},
        {"ordinal comparer", six + "comparer\tordinal\n", newUser()},
        {"a removed key's slot reused", "s\ta\t1\ns\tb\t2\n-\ta\ns\tc\t3\n", {{"c", "3"}, {"b", "2"}}},
    };
    for (const auto& c : cases) {
        const auto r = rb::nrbf::readDictionary(monoWrite(c.plan));
        // Fatal, so a failed read reports its error and ends the test before the dictionary is
        // compared.
        ASSERT_TRUE(r.ok()) << c.name << ": " << r.error;
        EXPECT_EQ(r.dictionary, c.expected) << c.name;
    }
}

TEST_F(NrbfMono, ValuesOfOtherKindsNameTheirKey) {
    const std::string six = specOf(newUser());
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"d\tratio\t0.5\n", "value of key \"ratio\" is a Double, not a string, Int32 or Boolean"},
        {"l\tbig\t7\n", "value of key \"big\" is an Int64, not a string, Int32 or Boolean"},
        {"n\tnothing\n", "value of key \"nothing\" is null, not a string, Int32 or Boolean"},
        {"ai\tlevels\t1,2,3\n", "value of key \"levels\" is an array, not a string, Int32 or Boolean"},
    };
    // Each foreign value follows six good entries. Read strictly, the file gives an error naming
    // the key and the kind found; with skipOtherKinds the read succeeds and only that entry is
    // missing, leaving exactly the new user's six.
    for (const auto& [line, error] : cases) {
        const Bytes file = monoWrite(six + line);
        EXPECT_EQ(rb::nrbf::readDictionary(file).error, error);
        const auto skipped = rb::nrbf::readDictionary(file, {.skipOtherKinds = true});
        ASSERT_TRUE(skipped.ok()) << skipped.error;
        EXPECT_EQ(skipped.dictionary, newUser()) << line;
    }
}

}  // namespace
