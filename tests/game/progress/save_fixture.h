#pragma once
// The boot object's persistence half (Mission, SaveLoad, UserManager) in a fixture scene with a fresh
// data directory.
#include "data_dir.h"
#include "progress/Mission.h"
#include "progress/SaveLoad.h"
#include "progress/UserManager.h"

namespace savetest {

namespace fs = std::filesystem;

class SaveTest : public boottest::DataDirTest {
protected:
    rb::SaveLoad* save = nullptr;
    rb::UserManager* user = nullptr;
    rb::Mission* mis = nullptr;

    void SetUp() override {
        boottest::DataDirTest::SetUp();
        scene([&](eng::Scene& s) {
            auto& o = s.createObject("Boot");
            mis = &o.addComponent<rb::Mission>();
            save = &o.addComponent<rb::SaveLoad>();
            user = &o.addComponent<rb::UserManager>();
        });
    }
    fs::path badFile() const { return dir / "game.data.bad"; }
    fs::path tempFile() const { return dir / "game.data.tmp"; }
};

}  // namespace savetest
