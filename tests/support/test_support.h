#pragma once
// Shared test helpers: an engine per test, and a recorder for event raises.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <tuple>
#include <vector>

#include "eng/engine.h"
#include "eng/event.h"
#include "eng/log.h"

namespace rbtest {

// A fresh engine for every test, with a fixed frame time.
class EngineTest : public ::testing::Test {
protected:
    eng::Engine engine;
    float dt = 1.0f / 60.0f;

    void frames(int n) { engine.runFrames(n, dt); }
    void frame() { engine.frame(dt); }
    eng::Scene& scene(const eng::SceneBuilder& b) { return engine.openScene("Fixture", b); }
};

// A test name from a case's description (its field `what`): its letters and digits, words capitalised.
template <class Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    std::string out;
    bool up = true;
    for (const char* p = info.param.what; *p; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p))) {
            out += up ? char(std::toupper(static_cast<unsigned char>(*p))) : *p;
            up = false;
        } else {
            up = true;
        }
    }
    return out;
}

// Records the arguments of every raise of an event it listens to.
template <class... Args>
class Recorder {
public:
    explicit Recorder(eng::Event<Args...>& e) : event_(e) {
        event_.subscribe(this, "recorder", [this](Args... a) { calls.emplace_back(a...); });
    }
    ~Recorder() { event_.unsubscribe(this, "recorder"); }
    std::vector<std::tuple<std::decay_t<Args>...>> calls;
    std::size_t count() const { return calls.size(); }

private:
    eng::Event<Args...>& event_;
};

}  // namespace rbtest
