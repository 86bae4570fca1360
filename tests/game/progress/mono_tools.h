#pragma once
// The C# programs in tools/mono, compiled with mcs once per suite and run with mono: the .NET
// runtime's own reading and writing of the save format, to check ours against.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "game_run.h"
#include "temp_dir.h"

namespace monotest {

struct MonoTools {
    std::filesystem::path dir;  // holds nrbf_write.exe and nrbf_read.exe
    std::string skip;           // why the interop tests cannot run here (no mono)
    std::string broken;         // why the tools did not build

    bool build() {
        std::string out;
        if (rbtest::runShell("command -v mcs", out) != 0 || rbtest::runShell("command -v mono", out) != 0) {
            skip =
                "mcs and mono (Debian mono-mcs, mono-runtime) are not installed; the interop tests need them";
            return false;
        }
        dir = rbtest::freshTempDir("rb_mono_");
        if (dir.empty()) {
            broken = "cannot make a temporary directory";
            return false;
        }
        for (const char* tool : {"nrbf_write", "nrbf_read"}) {
            const auto source = std::filesystem::path(RB_MONO_TOOLS_DIR) / (std::string(tool) + ".cs");
            if (rbtest::runShell("mcs -nologo -out:" + rbtest::shellQuote(exe(tool)) + " " +
                                     rbtest::shellQuote(source.string()),
                                 out) != 0)
                broken += "mcs failed on " + source.string() + ":\n" + out;
        }
        return broken.empty();
    }
    void remove() {
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    std::string exe(const char* tool) const { return (dir / tool).string() + ".exe"; }
};

// A suite over Base with the tools built once: skipped where mono is missing, failed where they did
// not build.
template <class Base>
class MonoSuite : public Base {
protected:
    static void SetUpTestSuite() { mono_.build(); }
    static void TearDownTestSuite() { mono_.remove(); }
    void SetUp() override {
        if (!mono_.skip.empty()) GTEST_SKIP() << mono_.skip;
        ASSERT_TRUE(mono_.broken.empty()) << mono_.broken;
        Base::SetUp();
    }
    static inline MonoTools mono_;
};

}  // namespace monotest
