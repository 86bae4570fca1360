// [Scenes][Binary] The binary lesson as the build list makes it, with the real text table, played through
// its Next button: every step reports its number in turn, what the marbles and the readout show at each
// report is what that step's narrator line says, and Next after step 7 reaches the system menu beside
// the lesson; each line holds Next about as long in either language.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "build_list.h"
#include "eng/anim/animator.h"
#include "eng/engine.h"
#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/render.h"
#include "eng/resources.h"
#include "eng/ui/ui.h"
#include "levels/BinaryAnimShow.h"
#include "present/TextManager.h"
#include "shell/MatManager.h"
#include "test_support.h"

namespace {

class BinaryScene : public rbtest::EngineTest {
protected:
    eng::LogCapture log;
    std::string oldRoot;
    rb::BinaryAnimShow* show = nullptr;

    void SetUp() override {
        oldRoot = eng::Resources::root();
        eng::Resources::setRoot(RB_ASSETS);
        engine.setBuildList(rb::buildList());
        ASSERT_TRUE(engine.openScene(rb::firstLevelOf(rb::LevelKind::Binary).scene));
        frame();
        auto shows = engine.findAll<rb::BinaryAnimShow>();
        ASSERT_EQ(shows.size(), 1u);
        show = shows[0];
    }
    void TearDown() override { eng::Resources::setRoot(oldRoot); }

    eng::GameObject& board() const { return *show->gameObject().find("Board"); }
    // The marbles on the shelf as digits, bit 3 first; '-' for an empty slot.
    std::string marbles() const {
        std::string s;
        for (int i = 3; i >= 0; --i) {
            eng::GameObject* bit = board().find("Bit" + std::to_string(i));
            if (!bit->activeSelf())
                s += '-';
            else
                s += bit->find("White")->activeSelf() ? '1' : '0';
        }
        return s;
    }
    std::string places() const {
        std::string s;
        for (int i = 3; i >= 0; --i)
            if (eng::GameObject* p = board().find("Place" + std::to_string(i)); p->activeSelf())
                s += p->getComponent<eng::MeshRenderer>()->label;
        return s;
    }
    std::string readout() const {
        return show->gameObject().find("Readout")->getComponent<eng::Text>()->text;
    }
    std::string line(int n) const { return rb::MatManager::Tex->GetBinarySpeak(n); }

    bool untilReport(int n) {
        for (int i = 0; i < 1200; ++i) {
            if (log.contains("Report " + std::to_string(n))) return true;
            frame();
        }
        return false;
    }
    // Runs until Next may be pressed, then taps its centre.
    ::testing::AssertionResult pressNext() {
        for (int i = 0; i < 1200 && !show->nextBtu->isPressable(); ++i) frame();
        std::string why = eng::UISystem::whyNotPressable(*show->nextBtu);
        if (!why.empty()) return ::testing::AssertionFailure() << "Next: " << why;
        eng::Vec2 at = eng::UISystem::screenCenter(*show->nextBtu);
        engine.queuePointer({eng::PointerEvent::Kind::Down, at, 0, 0});
        engine.queuePointer({eng::PointerEvent::Kind::Up, at, 0, 0});
        frame();
        return ::testing::AssertionSuccess();
    }
};

TEST_F(BinaryScene, EachStepShowsWhatItsNarratorLineSays) {
    struct Step {
        const char* marbles;
        const char* places;
        const char* readout;  // a part of it
        const char* said;     // a part of the narrator's line
    };
    const Step steps[] = {
        {"----", "", "9 + 1 = <color=#FFC940>1</color>0", "写成 10"},
        {"-10-", "", "", "白球表示 1，黑球表示 0"},
        {"--10", "", "1 + 1 = ", "写成 10"},
        {"0000", "8421", "1 → 2 → 4 → 8", "1、2、4、8"},
        {"1111", "8421", "1111 = 15", "从 0 数到 15"},
        {"1011", "8421", "1011 = 8 + 2 + 1 = 11", "1011 = 8 + 2 + 1 = 11"},
        {"1111", "8421", "0 … 15", "1111 最大，是 8 + 4 + 2 + 1 = 15"},
    };
    for (int n = 1; n <= 7; ++n) {
        SCOPED_TRACE(n);
        const Step& s = steps[n - 1];
        ASSERT_TRUE(untilReport(n));
        EXPECT_EQ(marbles(), s.marbles);
        EXPECT_EQ(places(), s.places);
        EXPECT_NE(readout().find(s.readout), std::string::npos) << readout();
        EXPECT_NE(line(n).find(s.said), std::string::npos) << line(n);
        ASSERT_TRUE(pressNext());
        EXPECT_EQ(show->speak->text, line(n));  // the whole line was typed before Next came back
    }
    // Opened on its own there is no Mission: the system menu beside the lesson says so.
    EXPECT_TRUE(
        log.contains("SceneSytem (SceneSytem): no Mission (the level was opened without the boot scene)"));
    for (const auto& l : log.lines()) {
        if (l.text.find("no Mission") != std::string::npos) continue;
        EXPECT_EQ(l.level, eng::LogLevel::Info) << l.text;
    }
    EXPECT_EQ(log.count("Exit"), 6);  // every step but the last was left
}

// Each narrator line holds Next about as long in English as in Chinese, though the English lines are two
// to three times as long: the Chinese ones type at the lesson's pace, the longer ones faster.
TEST_F(BinaryScene, EachLineTypesInAboutTheSameTimeInBothLanguages) {
    struct BackToChinese {
        ~BackToChinese() { rb::TextManager::UseLanguage(rb::Language::Chinese); }
    } restore;
    struct Typed {
        double seconds;  // from the step's report to Next coming back
        std::size_t characters;
    };
    std::map<rb::Language, std::vector<Typed>> typed;
    for (rb::Language lang : rb::kLanguages) {
        SCOPED_TRACE(std::string(rb::languageCode(lang)));
        rb::TextManager::UseLanguage(lang);
        ASSERT_TRUE(engine.openScene(rb::firstLevelOf(rb::LevelKind::Binary).scene));
        log.clear();
        frame();
        show = engine.findAll<rb::BinaryAnimShow>()[0];
        for (int n = 1; n <= rb::BinaryAnimShow::kLastStep; ++n) {
            ASSERT_TRUE(untilReport(n));
            const double reported = engine.time();
            while (!show->nextBtu->isPressable() && engine.time() - reported < 20) frame();
            EXPECT_EQ(show->speak->text, line(n));
            std::size_t characters = 0;
            for (unsigned char c : line(n)) characters += (c & 0xC0) != 0x80;
            typed[lang].push_back({engine.time() - reported, characters});
            if (n < rb::BinaryAnimShow::kLastStep) {
                ASSERT_TRUE(pressNext());
            }
        }
    }
    const double slack = 2.0 * dt;
    for (int n = 1; n <= rb::BinaryAnimShow::kLastStep; ++n) {
        SCOPED_TRACE(n);
        const Typed& zh = typed[rb::Language::Chinese][std::size_t(n - 1)];
        const Typed& en = typed[rb::Language::English][std::size_t(n - 1)];
        EXPECT_GT(en.characters, 2 * zh.characters);
        EXPECT_LE(en.seconds, rb::BinaryAnimShow::kMaxLineSeconds + slack);
        EXPECT_NEAR(en.seconds, zh.seconds, rb::BinaryAnimShow::kMaxLineSeconds / 2);
        // The Chinese lines keep the lesson's pace.
        EXPECT_NEAR(zh.seconds, double(zh.characters) / rb::BinaryAnimShow::kCharsPerSecond, slack);
    }
}

}  // namespace
