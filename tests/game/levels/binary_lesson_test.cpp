// [Levels][BinaryAnimShow][AnimReport] The binary lesson on a small fixture: seven short animated steps
// that report their numbers, the narrator's line typed out at 20 characters a second (faster for a line
// too long to type within the longest typing time), Next held back while a line types and pulsing once
// it may be pressed, and the next level after step 7.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "eng/anim/animator.h"
#include "eng/announce.h"
#include "eng/application.h"
#include "level_fixture.h"
#include "levels/AnimReport.h"
#include "levels/BinaryAnimShow.h"
#include "menus/SceneSytem.h"
#include "present/AudioManager.h"
#include "progress/Mission.h"
#include "shell/Manager.h"

namespace {

// Ten characters, thirty bytes: the typewriter counts characters.
const std::string kTen = "白球是一黑球是零对吧";

const std::string kTable = "Binary1]" + kTen +
                           "\nBinary2]第二步\nBinary3]第三步\nBinary4]第四步\nBinary5]第五步\n"
                           "Binary6]第六步\nBinary7]最后一步\n";

// The number of UTF-8 characters of a text.
std::size_t characters(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

class BinaryLessonTest : public leveltest::LevelTest {
protected:
    static constexpr float kStepLength = 0.5f;

    rb::BinaryAnimShow* show = nullptr;
    eng::Animator* anim = nullptr;
    eng::Button* next = nullptr;
    eng::Text* speak = nullptr;
    rb::SceneSytem* menu = nullptr;
    rb::Mission* mission = nullptr;

    // The lesson beside its system menu, as a level scene holds them; with the boot services when asked
    // (a mission with level scenes to go to, and the audio service).
    void open(bool withBoot, const std::string& table = kTable) {
        if (withBoot) {
            std::vector<eng::SceneEntry> list;
            for (int i = 0; i < 12; ++i)
                list.push_back({"Scene" + std::to_string(i), [](eng::Scene& s) { s.createObject("Empty"); }});
            engine.setBuildList(std::move(list));
        }
        eng::GameObject* bootObj = nullptr;
        scene([&](eng::Scene& s) {
            leveltest::publishTexts(s, table);
            if (withBoot) {
                auto& boot = s.createObject("Boot");
                bootObj = &boot;
                rb::Manager::Mis = mission = &boot.addComponent<rb::Mission>();
                rb::Manager::Audio = &boot.addComponent<rb::AudioManager>();
            }
            auto& c = leveltest::canvas(s);
            auto& lesson = leveltest::rect(c, "Lesson", {0, 0}, {1920, 1080});
            anim = &lesson.addComponent<eng::Animator>();
            show = &lesson.addComponent<rb::BinaryAnimShow>();
            speak = &leveltest::label(lesson);
            next = &leveltest::button(lesson, "Next", {700, -400});
            show->speak = speak;
            show->nextBtu = next;
            show->anim = anim;
            // Idle, then seven steps; each ends by reporting its number and logs "Exit" when left.
            anim->addState("Idle").transitions = {eng::AnimTransition::onTrigger("Step", "Step1")};
            for (int n = 1; n <= rb::BinaryAnimShow::kLastStep; ++n) {
                eng::AnimClip clip("Step" + std::to_string(n));
                clip.length = kStepLength;
                clip.event(kStepLength, "ReportEnd", n);
                auto& st = anim->addState(clip.name, clip);
                st.behaviours.push_back(std::make_shared<rb::AnimReport>());
                if (n < rb::BinaryAnimShow::kLastStep)
                    st.transitions = {eng::AnimTransition::onTrigger("Step", "Step" + std::to_string(n + 1))};
            }
            auto& menuObj = leveltest::rect(c, "SceneSytem", {0, 0}, {10, 10});
            menu = &menuObj.addComponent<rb::SceneSytem>();
            menu->setSceneNumber = 6;
        });
        if (bootObj) engine.dontDestroyOnLoad(*bootObj);  // the boot services outlive the lesson
    }

    // Frames until the step is reported; false if it never is.
    bool untilReport(int n, float frameTime) {
        const std::string line = "Report " + std::to_string(n);
        for (int i = 0; i < 600; ++i) {
            engine.frame(frameTime);
            if (log.contains(line)) return true;
        }
        return false;
    }
    bool untilPressable() {
        for (int i = 0; i < 600 && !next->isPressable(); ++i) frame();
        return next->isPressable();
    }
};

TEST_F(BinaryLessonTest, TheLessonOpensOnItsFirstStepWithNextHeldAndNoLine) {
    open(false);
    frame();
    EXPECT_EQ(anim->currentStateName(), "Step1");  // the trigger was set at start-up and taken at once
    EXPECT_EQ(speak->text, "");
    EXPECT_FALSE(next->interactable);
    ASSERT_TRUE(show->shadow);
    EXPECT_FALSE(show->shadow->enabled());
    EXPECT_EQ(show->step, 0);
}

TEST_F(BinaryLessonTest, ATenCharacterLineTypesInAboutHalfASecondAndOnlyThenLetsNextBePressed) {
    open(true);
    ASSERT_TRUE(untilReport(1, dt));
    // The frame the step reported: its first character is already there.
    EXPECT_EQ(speak->text, "白");
    EXPECT_EQ(log.count("<color=#44AA44>Writer play sound </color>"), 1);
    double started = engine.time();
    double allShown = -1, pressable = -1;
    while (pressable < 0 && engine.time() - started < 2) {
        frame();
        ASSERT_EQ(kTen.rfind(speak->text, 0), 0u) << speak->text;  // always the line's beginning
        if (speak->text != kTen) {
            EXPECT_FALSE(next->isPressable());
            EXPECT_EQ(eng::UISystem::whyNotPressable(*next), "not interactable");
        }
        if (allShown < 0 && speak->text == kTen) allShown = engine.time() - started;
        // Never on the frame that showed the last character.
        if (next->isPressable()) pressable = engine.time() - started;
    }
    EXPECT_NEAR(allShown, 0.45, 0.03);
    EXPECT_NEAR(pressable, 0.5, 0.03);
    EXPECT_GT(pressable, allShown);
    EXPECT_TRUE(show->shadow->enabled());
    EXPECT_EQ(log.count("<color=#44AA44>Writer stop sound </color>"), 1);
}

// A screen reader hears the narrator's whole line the moment the bubble starts typing it.
TEST_F(BinaryLessonTest, TheWholeLineIsSaidWhenItStartsTyping) {
    std::vector<std::string> said;
    eng::setAnnounceHook([&](const std::string& s) { said.push_back(s); });
    open(true);
    ASSERT_TRUE(untilReport(1, dt));
    eng::setAnnounceHook(nullptr);
    EXPECT_EQ(speak->text, "白");
    EXPECT_EQ(said, std::vector<std::string>{kTen});
}

// The player picks another language while a line types: the line shows whole in the new language at
// once and Next may be pressed, as when typing ends.
TEST_F(BinaryLessonTest, ALanguageSwitchMidLineShowsTheWholeLineInTheNewLanguage) {
    struct BackToChinese {
        ~BackToChinese() { rb::TextManager::UseLanguage(rb::Language::Chinese); }
    } restore;
    open(true);
    ASSERT_TRUE(untilReport(1, dt));
    frames(3);
    ASSERT_NE(speak->text, kTen);
    rb::TextManager::SwitchLanguage(rb::Language::English);
    EXPECT_EQ(speak->text, rb::MatManager::Tex->GetBinarySpeak(1));
    EXPECT_EQ(speak->text.rfind("We usually count", 0), 0u) << speak->text;
    EXPECT_EQ(log.count("<color=#44AA44>Writer stop sound </color>"), 1);
    frames(60);
    EXPECT_EQ(speak->text, rb::MatManager::Tex->GetBinarySpeak(1));  // no typing left to overwrite it
    EXPECT_TRUE(next->isPressable());
}

// A line too long to type at 20 characters a second within the longest typing time types faster, so that
// it takes just that long, still every character in order from the first. The pace counts characters.
TEST_F(BinaryLessonTest, ALongLineTypesFasterAndHoldsNextNoLongerThanTheLongestTypingTime) {
    auto repeat = [](const std::string& part, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += part;
        return out;
    };
    struct Case {
        const char* what;
        std::string line;
        double seconds;  // from the step's report to Next coming back
    };
    const Case cases[] = {
        {"40 letters, at the lesson's pace", std::string(40, 'x'), 2.0},
        {"72 letters, the longest at that pace", std::string(72, 'x'), 3.6},
        {"73 letters", std::string(73, 'x'), 3.6},
        {"a long English line", repeat("We usually count in tens, ", 8) + "and so on.", 3.6},
        {"60 Chinese characters, 180 bytes", repeat("二进制", 20), 3.0},
        {"120 Chinese characters", repeat("二进制", 40), 3.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        open(false, "Binary1]" + c.line + "\n");
        ASSERT_TRUE(untilReport(1, dt));
        const double reported = engine.time();
        std::size_t shown = characters(speak->text);
        EXPECT_GE(shown, 1u);  // at once (more than one for a fast enough pace)
        while (!next->isPressable() && engine.time() - reported < 10) {
            frame();
            ASSERT_EQ(c.line.rfind(speak->text, 0), 0u) << speak->text;
            EXPECT_GE(characters(speak->text), shown);
            shown = characters(speak->text);
        }
        EXPECT_NEAR(engine.time() - reported, c.seconds, 2 * dt);
        EXPECT_EQ(speak->text, c.line);
    }
}

TEST_F(BinaryLessonTest, ALongFrameShowsSeveralCharactersAtOnceAndStillEveryOneInOrder) {
    open(false);
    ASSERT_TRUE(untilReport(1, dt));
    std::vector<std::size_t> counts{characters(speak->text)};
    for (float step : {0.2f, 1.0f / 60, 0.12f, 1.0f / 60, 0.1f, 1.0f / 60}) {
        engine.frame(step);
        ASSERT_EQ(kTen.rfind(speak->text, 0), 0u) << speak->text;
        counts.push_back(characters(speak->text));
    }
    // One at once (1/3 of a character's time gone); 0.2 s brings four more at once, 0.12 s 2.4 more,
    // 0.1 s the last two; the line is whole but not yet complete: Next waits.
    EXPECT_EQ(counts, (std::vector<std::size_t>{1, 5, 5, 8, 8, 10, 10}));
    EXPECT_FALSE(next->isPressable());
}

TEST_F(BinaryLessonTest, ADamagedLineStillTypesOutWholeWithoutSplittingACharacter) {
    // A cut-off character between two whole ones, and a stray continuation byte at the end.
    const std::string damaged = "白\xE7\x99球\x80";
    open(false, "Binary1]" + damaged + "\n");
    ASSERT_TRUE(untilReport(1, dt));
    std::vector<std::string> shown{speak->text};
    for (int i = 0; i < 30 && !next->isPressable(); ++i) {
        frame();
        if (speak->text != shown.back()) shown.push_back(speak->text);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"白", "白\xE7\x99", "白\xE7\x99球", damaged}));
    EXPECT_TRUE(next->isPressable());
}

TEST_F(BinaryLessonTest, NextPulsesOnceWhenItMayBePressed) {
    open(false);
    ASSERT_TRUE(untilReport(1, dt));
    ASSERT_TRUE(untilPressable());
    float tallest = 1;
    int frames = 0;
    while (next->transform().localScale() != eng::Vec3(1, 1, 1) && frames < 120) {
        EXPECT_EQ(next->transform().localScale().x, 1);
        tallest = std::max(tallest, next->transform().localScale().y);
        frame();
        ++frames;
    }
    EXPECT_NEAR(tallest, 1.2f, 0.02f);
    EXPECT_NEAR(frames / 60.0f, 0.4f, 0.05f);
}

// With motion kept down each step shows its end at once, its line is whole in the first frame it shows,
// and Next comes back without a pulse.
TEST_F(BinaryLessonTest, WithMotionKeptDownEachLineIsWholeInTheFirstFrameItShows) {
    struct Reduced {
        Reduced() { eng::Application::setReducedMotion(true); }
        ~Reduced() { eng::Application::setReducedMotion(false); }
    } reduced;
    open(true);
    frame();  // the first step plays at start-up
    for (int n = 1; n <= rb::BinaryAnimShow::kLastStep; ++n) {
        SCOPED_TRACE(n);
        // One frame ago the previous line was there: this one is whole the frame it first shows.
        EXPECT_EQ(show->step, n);
        EXPECT_EQ(speak->text, rb::MatManager::Tex->GetBinarySpeak(n));
        EXPECT_TRUE(next->interactable);
        frame();
        EXPECT_EQ(next->transform().localScale(), eng::Vec3(1, 1, 1));
        if (n < rb::BinaryAnimShow::kLastStep) {
            ASSERT_TRUE(press(next));
        }
    }
}

TEST_F(BinaryLessonTest, NextPlaysEachFurtherStepAndAfterTheSeventhOpensTheNextLevel) {
    open(true);
    for (int n = 1; n <= rb::BinaryAnimShow::kLastStep; ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(untilReport(n, dt));
        EXPECT_EQ(show->step, n);
        ASSERT_TRUE(untilPressable());
        EXPECT_EQ(speak->text, rb::MatManager::Tex->GetBinarySpeak(n));
        if (n == rb::BinaryAnimShow::kLastStep) break;
        log.clear();
        ASSERT_TRUE(press(next));
        EXPECT_FALSE(next->interactable);
        EXPECT_EQ(anim->currentStateName(), "Step" + std::to_string(n + 1));
        EXPECT_EQ(log.count("Exit"), 1);  // the step just left
    }
    // After the last step Next goes on through the system menu (the lesson is gone once it has).
    log.clear();
    ASSERT_TRUE(press(next));
    auto after = linesFrom("6");  // SceneSytem.NextScene logs the level's number
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after[1], "<color=#00AAFF>Next play scene </color>7");
    frame();
    EXPECT_EQ(engine.activeScene().name(), "Scene9");  // level 7 lives in scene 9
    EXPECT_EQ(mission->currentPlay, 7);
}

TEST_F(BinaryLessonTest, WithoutATextTableEveryLineIsEmptyAndNextComesBackAtOnce) {
    open(false);
    rb::MatManager::Tex = nullptr;
    ASSERT_TRUE(untilReport(1, dt));
    // An empty line is complete on its first frame, the one the step reported on.
    EXPECT_EQ(speak->text, "");
    EXPECT_TRUE(next->isPressable());
}

TEST_F(BinaryLessonTest, NextWithoutASystemMenuBesideItSaysSo) {
    open(false);
    menu->gameObject().destroy();
    for (int n = 1; n <= rb::BinaryAnimShow::kLastStep; ++n) {
        ASSERT_TRUE(untilReport(n, dt));
        ASSERT_TRUE(untilPressable());
        ASSERT_TRUE(press(next));
    }
    EXPECT_TRUE(log.contains("Lesson (BinaryAnimShow): no SceneSytem beside it to go on with"));
    // The last Next set no trigger for a step that is not there.
    EXPECT_FALSE(anim->isTriggerSet("Step"));
    EXPECT_EQ(anim->currentStateName(), "Step7");
}

}  // namespace
