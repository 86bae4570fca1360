// [App][Demo] the demo without a display plays in a data folder of its own, never in the player's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game_run.h"
#include "temp_dir.h"

namespace {
namespace fs = std::filesystem;

bool emptyOrMissing(const fs::path& dir) {
    std::error_code ec;
    return !fs::exists(dir, ec) || fs::is_empty(dir, ec);
}

// Each case starts from a new player's home with no display and the game's own temporary folder.
TEST(Demo, PlaysWithoutTouchingThePlayersDataFolder) {
    struct Case {
        std::string name;
        std::string xdg;   // XDG_DATA_HOME below the home; empty: unset
        std::string args;  // after the binary
        bool toldNoDisplay;
    };
    const Case cases[] = {
        {"no display, XDG_DATA_HOME unset", "", "", true},
        {"no display, XDG_DATA_HOME in the home", "xdg", "", true},
        {"--headless without a script", "", "--headless", false},
    };
    for (const auto& c : cases) {
        fs::path root = rbtest::freshTempDir("rb_demo_");
        ASSERT_FALSE(root.empty());
        fs::create_directories(root / "home");
        fs::create_directories(root / "tmp");
        std::string env =
            "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u RB_ASSETS -u XDG_DATA_HOME HOME=" +
            rbtest::shellQuote((root / "home").string()) +
            " TMPDIR=" + rbtest::shellQuote((root / "tmp").string());
        if (!c.xdg.empty()) env += " XDG_DATA_HOME=" + rbtest::shellQuote((root / "home" / c.xdg).string());
        rbtest::GameRun r = rbtest::runGame(env + " " + rbtest::shellQuote(RB_GAME_BINARY), c.args);
        EXPECT_EQ(r.code, 0) << c.name << "\n" << r.all();
        EXPECT_EQ(r.has("No display found: playing a short demo headless instead."), c.toldNoDisplay)
            << c.name;
        // The demo went through the consent dialog and back to the menu...
        EXPECT_TRUE(r.has("同意隐私政䇿")) << c.name << "\n" << r.all();
        EXPECT_TRUE(r.has("count MainUI = 1")) << c.name;
        // ...yet left no save, no settings and no folder in the home, and took its own folder along.
        EXPECT_TRUE(emptyOrMissing(root / "home")) << c.name;
        EXPECT_TRUE(emptyOrMissing(root / "tmp")) << c.name;

        // The player's own first start is still a new player's: the consent question comes again.
        std::string script = (root / "menu.txt").string();
        std::ofstream(script) << "frames 2\nquit\n";
        r = rbtest::runGame(env + " " + rbtest::shellQuote(RB_GAME_BINARY),
                            "--headless --script " + rbtest::shellQuote(script));
        EXPECT_TRUE(r.has("新用户打开隐私政䇿询问")) << c.name << "\n" << r.all();
        fs::remove_all(root);
    }
}

// With --data-dir the demo keeps its save there, as a script run does.
TEST(Demo, KeepsItsSaveInTheDataDirGiven) {
    fs::path root = rbtest::freshTempDir("rb_demo_dir_");
    ASSERT_FALSE(root.empty());
    fs::create_directories(root / "home");
    rbtest::GameRun r = rbtest::runGame(
        "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_DATA_HOME HOME=" +
            rbtest::shellQuote((root / "home").string()) + " " + rbtest::shellQuote(RB_GAME_BINARY),
        "--data-dir " + rbtest::shellQuote((root / "data").string()));
    EXPECT_EQ(r.code, 0) << r.all();
    EXPECT_TRUE(fs::exists(root / "data" / "game.data")) << r.all();
    EXPECT_TRUE(emptyOrMissing(root / "home"));
    fs::remove_all(root);
}

}  // namespace
