// [Levels][SoloLogicUI] The gate level panel: its set-up, the opening of a level, inputs, start, the end
// of a run, the end of a table and the way on to the next table or level.
#include <gtest/gtest.h>

#include "gate_fixture.h"
#include "sim/ControlGame.h"

namespace {

using eng::Color;
using Entries = std::vector<std::string>;

// The journal listens to the four events the panel raises, so a test can compare what was raised,
// and in which order, with plain strings such as "InputEvent(10)". What comes from elsewhere in
// the game, PassEnd at the end of a run and SceneEnd at the end of a table, is raised by the tests
// themselves. ui is null until open() has been called.
class SoloLogicUITest : public leveltest::LevelTest {
protected:
    rb::SoloLogicUI* ui = nullptr;
    leveltest::Journal journal;

    // The events are static, so they can be watched before a panel exists. They have to be:
    // opening the panel already raises ResetScene and ResetEvent, and a journal attached later
    // would miss both.
    void SetUp() override {
        journal.watch(rb::SoloLogicUI::ResetScene, "ResetScene");
        journal.watch(rb::SoloLogicUI::ResetEvent, "ResetEvent");
        journal.watch(rb::SoloLogicUI::InputEvent, "InputEvent");
        journal.watch(rb::SoloLogicUI::StartEvent, "StartEvent");
    }
    // Builds the panel and runs one frame, after which the opening resets have been raised and
    // logged. A second call in the same test points ui at the new panel.
    void open(bool openReset = true) {
        scene([&](eng::Scene& s) { ui = &leveltest::gatePanel(leveltest::canvas(s), openReset); });
        frame();
    }
    bool usable(const eng::Ref<eng::Button>& b) const { return b->interactable; }
    // Index order is A, B, Start, Reset, as the first test pins down; it differs from the order of
    // the button fields.
    bool shadowOn(int i) const { return ui->btuShadow[std::size_t(i)]->enabled(); }
};

TEST_F(SoloLogicUITest, TheSetUpFindsTheTilesTheSixButtonsAndFourShadows) {
    open();
    const char* names[] = {"Reset", "A", "B", "Start", "Next", "ResetScene"};
    const eng::Ref<eng::Button>* fields[] = {&ui->resetBtu, &ui->A_Btu,        &ui->B_Btu,
                                             &ui->startBtu, &ui->nextSceneBtu, &ui->resetSceneBtu};
    for (int i = 0; i < 6; ++i) EXPECT_EQ((*fields[i])->gameObject().name(), names[i]);
    const eng::Ref<eng::Button>* shadowed[] = {&ui->A_Btu, &ui->B_Btu, &ui->startBtu, &ui->resetBtu};
    // Compares addresses, not just presence: each entry must be the Shadow on that very button, so
    // two swapped shadows fail here.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ui->btuShadow[std::size_t(i)].get(),
                  (*shadowed[i])->gameObject().getComponent<eng::Shadow>());
    // Tile 1 belongs to A and tile 2 to B. The later tests rely on these indexes for btuImages and
    // btuTexts alike.
    EXPECT_EQ(ui->btuImages.at(1)->gameObject().name(), "A");
    EXPECT_EQ(ui->btuImages.at(2)->gameObject().name(), "B");
}

TEST_F(SoloLogicUITest, OpeningResetsTheTablesThenTheRun) {
    open();
    EXPECT_EQ(journal.entries, (Entries{"ResetScene", "ResetEvent"}));
    // Pins the log as well as the events: the table reset comes first and prints the haveMinScene
    // flag, still False here, then the pass is reset.
    EXPECT_EQ(linesFrom("Fixture<color=#00CC00> open scene.</color>"),
              (Entries{"Fixture<color=#00CC00> open scene.</color>",
                       "Panel (SoloLogicUI) <color=#00AA00>Reset scene. Have min scene </color>False",
                       "Panel (SoloLogicUI) Reset the pass."}));
    EXPECT_FALSE(ui->nextSceneBtu->gameObject().activeSelf());
    EXPECT_FALSE(ui->resetSceneBtu->gameObject().activeSelf());
    EXPECT_EQ(ui->btuTexts[1]->text, "0");
    EXPECT_EQ(ui->btuImages[2]->color, Color::black());
}

TEST_F(SoloLogicUITest, EachPressFlipsItsBitReportsThePairAndRedrawsTheTile) {
    open();
    journal.entries.clear();
    // Three presses take A through 1, 0, 1. The odd count leaves it set, so the press on B reports
    // 11 and the tile checks below see a redrawn tile instead of the opening state.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(press(ui->A_Btu));
    ASSERT_TRUE(press(ui->B_Btu));
    EXPECT_EQ(journal.entries,
              (Entries{"InputEvent(10)", "InputEvent(00)", "InputEvent(10)", "InputEvent(11)"}));
    // A set bit is a white tile with a black "1"; a cleared one has a black tile, as the opening
    // test shows for B.
    EXPECT_EQ(ui->btuImages[1]->color, Color::white());
    EXPECT_EQ(ui->btuTexts[1]->text, "1");
    EXPECT_EQ(ui->btuTexts[1]->color, Color::black());
    EXPECT_TRUE(ui->a && ui->b);
}

TEST_F(SoloLogicUITest, StartReportsTheInputsThenStartsAndLocksTheInputsUntilTheRunEnds) {
    // The flag given to the panel decides whether Reset stays usable while a run is on. It makes
    // no difference to A, B and Start, which are locked in both cases.
    struct Case {
        bool openReset;
        bool resetUsableDuringRun;
    };
    for (const Case& c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.openReset);
        open(c.openReset);
        ASSERT_TRUE(press(ui->A_Btu));
        // The press on A has reported 10 already. Clearing here proves that Start sends the pair
        // again by itself, before StartEvent, so a listener has the inputs when the run begins.
        journal.entries.clear();
        ASSERT_TRUE(press(ui->startBtu));
        EXPECT_EQ(journal.entries, (Entries{"InputEvent(10)", "StartEvent"}));
        EXPECT_FALSE(usable(ui->A_Btu) || usable(ui->B_Btu) || usable(ui->startBtu));
        EXPECT_FALSE(shadowOn(0) || shadowOn(1) || shadowOn(2));
        EXPECT_EQ(usable(ui->resetBtu), c.resetUsableDuringRun);
        EXPECT_EQ(shadowOn(3), c.resetUsableDuringRun);
        // press() returns false for a button that cannot be pressed, so this checks the lock
        // through the input path and not just through the flag.
        EXPECT_FALSE(press(ui->B_Btu));

        // Ends the run by raising the event directly. All four buttons and shadows must come back,
        // including a Reset that was locked during the run.
        rb::ControlGame::PassEnd.raise();
        EXPECT_TRUE(usable(ui->A_Btu) && usable(ui->B_Btu) && usable(ui->startBtu) && usable(ui->resetBtu));
        EXPECT_TRUE(shadowOn(0) && shadowOn(1) && shadowOn(2) && shadowOn(3));
    }
}

TEST_F(SoloLogicUITest, TheResetButtonWorksDuringARunAndClearsTheInputs) {
    open();
    ASSERT_TRUE(press(ui->A_Btu));
    ASSERT_TRUE(press(ui->B_Btu));
    ASSERT_TRUE(press(ui->startBtu));
    journal.entries.clear();
    ASSERT_TRUE(press(ui->resetBtu));
    // ResetEvent alone: the run and the inputs are cleared, but without ResetScene the tables do
    // not go back to the first.
    EXPECT_EQ(journal.entries, (Entries{"ResetEvent"}));
    EXPECT_FALSE(ui->a || ui->b);
    EXPECT_EQ(ui->btuTexts[1]->text, "0");
    EXPECT_EQ(ui->btuTexts[2]->text, "0");
    // No PassEnd was raised, so it is the reset that unlocked A.
    EXPECT_TRUE(press(ui->A_Btu));
}

TEST_F(SoloLogicUITest, ATableWithAnotherToFollowLeadsToItWithoutLeavingTheLevel) {
    open();
    log.clear();
    rb::SoloScore::SceneEnd.raise(true);
    // The line is written before the flag is stored: it prints the old False although the event
    // carried true, and haveMinScene is true right after.
    EXPECT_EQ(log.texts().at(0), "<color=#00AA00>Scene end. Have min scene </color>False");
    EXPECT_TRUE(ui->haveMinScene);
    EXPECT_TRUE(ui->nextSceneBtu->gameObject().activeSelf());
    EXPECT_TRUE(ui->resetSceneBtu->gameObject().activeSelf());
    EXPECT_FALSE(usable(ui->A_Btu) || usable(ui->startBtu));

    journal.entries.clear();
    log.clear();
    ASSERT_TRUE(press(ui->nextSceneBtu));
    // Moving on to the next table is a reset of the run only. A ResetScene here would bring back
    // the first table.
    EXPECT_EQ(journal.entries, (Entries{"ResetEvent"}));
    EXPECT_EQ(log.texts(), (Entries{"<color=#00AA00>Next scene. Have min scene </color>True",
                                    "Panel (SoloLogicUI) Reset the pass."}));
    EXPECT_FALSE(ui->nextSceneBtu->gameObject().activeSelf());
    EXPECT_TRUE(usable(ui->A_Btu));
}

TEST_F(SoloLogicUITest, TheLastTableLeadsToTheNextLevelThroughTheSystemMenu) {
    open();
    // Sets the flag first, so that the next line has a True to print as the previous value.
    rb::SoloScore::SceneEnd.raise(true);
    rb::SoloScore::SceneEnd.raise(false);  // logs the previous value
    EXPECT_TRUE(log.contains("<color=#00AA00>Scene end. Have min scene </color>True"));
    log.clear();
    ASSERT_TRUE(press(ui->nextSceneBtu));
    auto lines = log.texts();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Fixture<color=#00CC00> Next scene. Have min scene </color>False");
    EXPECT_EQ(lines[1], "Next scene 未验证");
    EXPECT_EQ(lines[2], "4");  // the system menu asks for the level after level 4
    // The panel's four events were emptied before the level is left.
    for (eng::EventBase* e :
         std::initializer_list<eng::EventBase*>{&rb::SoloLogicUI::InputEvent, &rb::SoloLogicUI::ResetEvent,
                                                &rb::SoloLogicUI::StartEvent, &rb::SoloLogicUI::ResetScene})
        EXPECT_TRUE(e->empty());
}

TEST_F(SoloLogicUITest, ResetSceneBringsBackTheFirstTable) {
    open();
    rb::SoloScore::SceneEnd.raise(false);
    journal.entries.clear();
    ASSERT_TRUE(press(ui->resetSceneBtu));
    // The same pair in the same order as when the level opens: tables first, then the run.
    EXPECT_EQ(journal.entries, (Entries{"ResetScene", "ResetEvent"}));
    EXPECT_FALSE(ui->resetSceneBtu->gameObject().activeSelf());
    EXPECT_TRUE(usable(ui->startBtu));
}

}  // namespace
