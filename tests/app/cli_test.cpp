// [App][CommandLine] options and their errors.
#include <gtest/gtest.h>

#include "cli.h"

namespace {
using rb::app::parseCommandLine;

TEST(CommandLine, ReadsEveryOption) {
    auto r = parseCommandLine({"--headless", "--scene", "3", "--script=play.txt", "--fixed-dt", "0.125",
                               "--data-dir", "/tmp/d", "--window", "1280x720", "--screenshot", "s.png",
                               "--log", "game.log"});
    ASSERT_TRUE(r.ok()) << r.error;
    const auto& o = r.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.scene, 3);
    EXPECT_EQ(o.script, "play.txt");
    EXPECT_FLOAT_EQ(o.fixedDt, 0.125f);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.windowWidth, 1280);
    EXPECT_EQ(o.windowHeight, 720);
    EXPECT_EQ(o.screenshot, "s.png");
    EXPECT_EQ(o.logFile, "game.log");
}

TEST(CommandLine, BadInputNamesTheOption) {
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    const Case cases[] = {
        {{"--jump"}, "unknown option '--jump'"},
        {{"--scene"}, "--scene needs"},
        {{"--scene", "x"}, "--scene: 'x'"},
        {{"--scene", "-1"}, "--scene: '-1'"},
        {{"--fixed-dt", "0"}, "--fixed-dt"},
        {{"--fixed-dt", "nan"}, "--fixed-dt"},
        {{"--window", "big"}, "--window"},
        {{"--window", "1280x720", "--fullscreen"}, "exclude"},
        {{"--headless=yes"}, "takes no value"},
        {{"--script"}, "--script needs"},
    };
    for (const auto& c : cases) {
        auto r = parseCommandLine(c.args);
        EXPECT_FALSE(r.ok()) << c.args[0];
        EXPECT_NE(r.error.find(c.mentions), std::string::npos) << r.error;
    }
}

}  // namespace
