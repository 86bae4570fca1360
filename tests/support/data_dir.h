#pragma once
// A fresh data directory per test and the save file in it, read and written with the codec; no scene
// of the game, so a layer's own tests can use it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "eng/application.h"
#include "progress/nrbf.h"
#include "temp_dir.h"
#include "test_support.h"

namespace boottest {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

inline fs::path freshDir() {
    return rbtest::freshTempDir("rb_boot_");
}

inline Bytes slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void spill(const fs::path& p, const Bytes& b) {
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// A save as the game writes it.
inline rb::nrbf::Dictionary saveOf(bool privacy, std::int32_t current, std::int32_t max) {
    return {{"buildSet", "Standard"},
            {"idClient", "0f8e2c1a-7b3d-4e59-a6c2-91d0b4e7f310"},
            {"userStamp", "12/22/2026 09:30:00"},
            {"privacyPolicy", privacy},
            {"currentPlay", current},
            {"maxSave", max}};
}

template <class T>
T valueIn(const rb::nrbf::Dictionary& d, std::string_view key, T fallback = {}) {
    const rb::nrbf::Value* v = rb::nrbf::find(d, key);
    const T* t = v ? std::get_if<T>(v) : nullptr;
    return t ? *t : fallback;
}

class DataDirTest : public rbtest::EngineTest {
protected:
    eng::LogCapture log;
    fs::path dir;

    void SetUp() override {
        dir = freshDir();
        ASSERT_FALSE(dir.empty());
        eng::Application::setPersistentDataPath(dir.string());
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path saveFile() const { return dir / "game.data"; }
    void writeSave(const rb::nrbf::Dictionary& d) { spill(saveFile(), rb::nrbf::writeDictionary(d)); }
    rb::nrbf::Dictionary readSave() const {
        rb::nrbf::Result r = rb::nrbf::readDictionary(slurp(saveFile()));
        EXPECT_TRUE(r.ok()) << r.error;
        return r.dictionary;
    }

    // Position of the first line equal to text, or -1.
    int lineOf(std::string_view text) const {
        auto t = log.texts();
        auto it = std::find(t.begin(), t.end(), text);
        return it == t.end() ? -1 : static_cast<int>(it - t.begin());
    }
};

}  // namespace boottest
