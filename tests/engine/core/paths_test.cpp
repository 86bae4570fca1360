// [Application][Paths] where the player's data lives by the XDG rules.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "eng/application.h"

namespace {

// Sets an environment variable for one scope and puts the old value back.
class EnvVar {
public:
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvVar() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(Paths, DataHomeFollowsTheXdgRules) {
    struct Case {
        const char* xdg;
        const char* want;
    };
    const Case cases[] = {
        {"/data/home", "/data/home/rollingbits"},
        {nullptr, "/home/kid/.local/share/rollingbits"},
        {"", "/home/kid/.local/share/rollingbits"},
        {"relative/dir", "/home/kid/.local/share/rollingbits"},  // not absolute: ignored
    };
    EnvVar home("HOME", "/home/kid");
    for (const Case& c : cases) {
        EnvVar xdg("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(eng::Application::defaultDataPath(), c.want) << (c.xdg ? c.xdg : "(unset)");
    }
}

}  // namespace
