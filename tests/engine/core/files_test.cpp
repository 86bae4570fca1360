// [Files] The bounded reader: a plain file up to the limit comes back whole; anything else is refused
// with the reason, a pipe without waiting for a writer.
#include "eng/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Runs the bounded reader over files, links and things that are not files, and checks the bytes or
// the reason for refusal. Each row's function builds its subject in a fresh temporary directory
// and returns the path to read, and one loop does the reading and comparing for all rows. The
// limit is a parameter of the reader, so a tiny one is enough to test both sides of the edge.
void writeText(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

struct ReadCase {
    const char* what;
    std::function<std::string(const fs::path& dir)> make;  // makes something; returns the path to read
    eng::ReadFault fault;
    // Left empty in the rows that expect a refusal, which also checks that a refused read hands
    // back no partial content.
    std::string bytes;  // when read
};

TEST(Files, ReadBoundedReadsPlainFilesAndRefusesTheRest) {
    // Rows build their sizes from this value: 16 bytes must be read whole, 17 must be refused.
    constexpr std::uintmax_t kLimit = 16;
    const ReadCase cases[] = {
        {"a file under the limit",
         [](const fs::path& d) {
             // The length is given because a string built from the literal alone would end at the
             // zero byte. The five bytes are a, zero, b, carriage return and line feed, so
             // text-style handling of any of them would show.
             writeText(d / "f", std::string("a\0b\r\n", 5));
             return (d / "f").string();
         },
         eng::ReadFault::None, std::string("a\0b\r\n", 5)},
        {"an empty file",
         [](const fs::path& d) {
             writeText(d / "f", "");
             return (d / "f").string();
         },
         eng::ReadFault::None, ""},
        {"a file of exactly the limit",
         [](const fs::path& d) {
             writeText(d / "f", std::string(kLimit, 'x'));
             return (d / "f").string();
         },
         eng::ReadFault::None, std::string(kLimit, 'x')},
        {"a link to a file",
         [](const fs::path& d) {
             writeText(d / "f", "linked");
             // The target comes first, the new link second. The link's own path is returned, so
             // the reader has to follow it.
             fs::create_symlink(d / "f", d / "l");
             return (d / "l").string();
         },
         eng::ReadFault::None, "linked"},
        {"a file one byte over",
         [](const fs::path& d) {
             writeText(d / "f", std::string(kLimit + 1, 'x'));
             return (d / "f").string();
         },
         eng::ReadFault::TooLarge, ""},
        {"nothing", [](const fs::path& d) { return (d / "none").string(); }, eng::ReadFault::Missing, ""},
        {"a dangling link",
         [](const fs::path& d) {
             // The link itself exists but its target was never made, so the fault must describe
             // the target.
             fs::create_symlink(d / "none", d / "l");
             return (d / "l").string();
         },
         eng::ReadFault::Missing, ""},
        {"a directory",
         [](const fs::path& d) {
             fs::create_directory(d / "dir");
             return (d / "dir").string();
         },
         eng::ReadFault::NotRegular, ""},
        // No writer ever opens it: a reader that opened it blocking would wait for ever.
        {"a pipe",
         [](const fs::path& d) {
             ::mkfifo((d / "fifo").c_str(), 0600);
             return (d / "fifo").string();
         },
         eng::ReadFault::NotRegular, ""},
        {"a device", [](const fs::path&) { return std::string("/dev/zero"); }, eng::ReadFault::NotRegular,
         ""},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = rbtest::freshTempDir("rb-read-");
        // With an empty directory path, the rows would create their files relative to the working
        // directory.
        ASSERT_FALSE(dir.empty());
        const std::string path = c.make(dir);
        const eng::FileRead r = eng::readFileBounded(path, kLimit);
        EXPECT_EQ(r.fault, c.fault) << r.why;
        EXPECT_EQ(r.ok(), c.fault == eng::ReadFault::None);
        EXPECT_EQ(r.bytes, c.bytes);
        if (r.ok()) {
            EXPECT_EQ(r.why, "");
        } else {
            // The message has to name the path that was asked for, whatever the reason.
            EXPECT_NE(r.why.find(path), std::string::npos) << r.why;
        }
        if (c.fault == eng::ReadFault::TooLarge) {
            // The reported size is the file's full 17 bytes, not the limit at which reading is
            // refused.
            EXPECT_EQ(r.size, kLimit + 1);
        }
        if (c.fault == eng::ReadFault::Missing) {
            EXPECT_EQ(r.system, "No such file or directory");
        }
        fs::remove_all(dir);
    }
}

}  // namespace
