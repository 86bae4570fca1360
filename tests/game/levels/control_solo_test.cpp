// [Levels][ControlSolo][ControlSoloTwo][LessonOne] The gate controllers on a small working machine: balls
// laid when the level opens, inputs recolouring them, the start order of the tracks, the end of a run and
// its row, fresh runs after a finished one, two-output machines and the first lesson's lights.
#include <gtest/gtest.h>

#include "gate_fixture.h"
#include "levels/ControlSolo.h"
#include "machine_fixture.h"
#include "progress/Mission.h"
#include "shell/Manager.h"

namespace {

using eng::Vec3;
using rb::Row;
using Entries = std::vector<std::string>;

// Both entries are also the exact resting places of the waiting balls. The tests compare positions
// with == and not with a tolerance, which works because a ball stays untouched on its entry until
// it is sent off.
constexpr Vec3 kPointA{0, 0, 0}, kPointB{0, 3, 0};

// Plain pointers into objects owned by the scene. They are valid for as long as that scene is, so
// a fixture that builds a new scene has to take a new Machine from the builder.
template <class Controller = rb::ControlSolo>
struct Machine {
    Controller* control = nullptr;
    rb::GetScoreBit* slot = nullptr;
    eng::GameObject* root = nullptr;
};

// Tracks 0 and 1 carry A and B into an AND box whose output ball drops into the result slot.
template <class Controller>
Machine<Controller> andMachine(eng::Scene& s) {
    Machine<Controller> m;
    m.root = &s.createObject("Machine");
    m.control = &m.root->template addComponent<Controller>();
    // The coordinates have to meet end to end: the tracks stop at x = 4 exactly where the box
    // takes its inputs, and the box puts its output at (8, 1.5, 0), which is also where the slot
    // lies. Moving one of them means moving its partner.
    leveltest::track(*m.root, "Track0", kPointA, {4, 0, 0});
    leveltest::track(*m.root, "Track1", kPointB, {4, 3, 0});
    leveltest::andBox(*m.root, {4, 0, 0}, {4, 3, 0}, {8, 1.5f, 0});
    m.slot = &leveltest::slot(*m.root, "Slot", {8, 1.5f, 0});
    // Runs last because the set-up fills the controller's references from the children that exist
    // by now: the tracks, their entry points and the slot. A part created after this call would
    // not be picked up.
    m.root->editorSetupAll();
    return m;
}

// Opens an AND level with its panel, its scoring and one machine, then plays it through the
// panel's buttons. Without another table the rows are 111, 000, 010 and 100, so the first expected
// output is 1.
class ControlSoloTest : public leveltest::LevelTest {
protected:
    rb::GetMaterial* mat = nullptr;
    rb::SoloLogicUI* ui = nullptr;
    rb::SoloScore* score = nullptr;
    std::vector<rb::SoloScoreBit*> rows;
    Machine<rb::ControlSolo> m;
    leveltest::Journal journal;

    // The panel comes first in the scene: the controller and the scoring are in time for its first reset
    // only through the start order.
    void open(std::vector<Row> table = {{1, 1, 1}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}}) {
        scene([&](eng::Scene& s) {
            mat = &leveltest::machineServices(s);
            ui = &leveltest::gatePanel(leveltest::canvas(s));
            auto& scoreObj = s.createObject("Score");
            score = &scoreObj.addComponent<rb::SoloScore>();
            // The row pointers belong to the scene of the previous open(), so a second call in one
            // test must drop them before collecting the new ones.
            rows.clear();
            for (const Row& r : table) rows.push_back(&leveltest::rowPanel(scoreObj, "Row", r));
            // Called once the row panels are children of the score object, so that the set-up can
            // find them.
            scoreObj.editorSetupAll();
            score->setBit1 = score->setBit2 = score->setBit3 = {};  // a level of one table
            m = andMachine<rb::ControlSolo>(s);
        });
        // The tests look at the laid balls and the slot's colour straight after open(), so the
        // frame that starts the components belongs here.
        frame();
    }
    std::vector<rb::Ball*> balls() const { return engine.findAll<rb::Ball>(); }
    // Gives one digit per ball in the order findAll returns them. The expectations using it are
    // all "00", so they do not depend on which ball comes first.
    static std::string bits(const std::vector<rb::Ball*>& bs) {
        std::string s;
        for (auto* b : bs) s += b->GetBool() ? "1" : "0";
        return s;
    }
    // Runs frames until the run has ended (or a few seconds have passed).
    bool runToEnd() {
        // The limit turns a stuck run into a false result and not an endless loop. The loop also
        // returns true at once if the flag is still set from an earlier run, so the caller must
        // first press something that begins a fresh one.
        for (int i = 0; i < 300 && !m.control->passEnd; ++i) frame();
        return m.control->passEnd;
    }
};

TEST_F(ControlSoloTest, TheSetUpTakesTheTracksTheirEntriesAndTheSlot) {
    open();
    rb::ControlSolo& c = *m.control;
    ASSERT_EQ(c.trakeMoves.size(), 2u);
    EXPECT_EQ(c.trakeMoves[0]->gameObject().name(), "Track0");
    EXPECT_EQ(c.trakeMoves[1]->gameObject().name(), "Track1");
    ASSERT_EQ(c.points.size(), 2u);
    // Compares the pointers themselves: each entry in points must be the very inPoint of the track
    // with the same index, not just a point at the same place. That pairing keeps A on track 0 and
    // B on track 1.
    EXPECT_EQ(c.points[0].get(), c.trakeMoves[0]->inPoint.get());
    EXPECT_EQ(c.points[1].get(), c.trakeMoves[1]->inPoint.get());
    EXPECT_EQ(c.bits.get(), m.slot);
    EXPECT_EQ(c.planeMat.get(), m.slot->gameObject().getComponent<eng::MeshRenderer>());
}

TEST_F(ControlSoloTest, OpeningLaysBlackBallsAtTheInputsAndShowsTheFirstExpectedOutput) {
    open();
    ASSERT_TRUE(m.control->ballA && m.control->ballB);
    EXPECT_EQ(m.control->ballA->transform().position(), kPointA);
    EXPECT_EQ(m.control->ballB->transform().position(), kPointB);
    // Two balls and both carrying 0. A third ball or a white one would change the string.
    EXPECT_EQ(bits(balls()), "00");
    EXPECT_EQ(m.control->planeMat->material, mat->matWhite);  // row 0 expects 1
    EXPECT_EQ(rb::MatManager::Set->speed, 1);
    EXPECT_EQ(m.control->result, (Row{0, 0, 0}));
}

TEST_F(ControlSoloTest, InputsRecolourTheWaitingBallsWithoutStartingARun) {
    open();
    ASSERT_TRUE(press(ui->A_Btu));
    EXPECT_TRUE(m.control->ballA->GetBool());
    EXPECT_EQ(m.control->ballA->meshRend->material, mat->matWhite);
    // A second press on the same button takes the bit back to 0, so the ball's value and its
    // material must both follow in either direction.
    ASSERT_TRUE(press(ui->A_Btu));
    EXPECT_FALSE(m.control->ballA->GetBool());
    EXPECT_EQ(m.control->ballA->meshRend->material, mat->matBlack);
    // Gives a ball that had wrongly been sent off time to move. The exact position and the missing
    // start line then both show that input alone begins no run.
    frames(30);
    EXPECT_EQ(m.control->ballA->transform().position(), kPointA);
    EXPECT_FALSE(log.contains("Start. 依次出发"));
}

TEST_F(ControlSoloTest, StartSendsAThenBAndScoresTheRowWhenTheOutputArrives) {
    open();
    // The recorders are attached after the level has opened, so their counts cover this one run
    // and nothing from the set-up.
    rbtest::Recorder<> passEnds(rb::ControlGame::PassEnd);
    rbtest::Recorder<Row&> scored(rb::ControlSolo::ScoreAction);
    ASSERT_TRUE(press(ui->A_Btu));
    ASSERT_TRUE(press(ui->B_Btu));
    ASSERT_TRUE(press(ui->startBtu));
    EXPECT_TRUE(log.contains("Start. 依次出发"));
    // Held from here on so that the checks below follow the same two balls through the whole run.
    rb::Ball* a = m.control->ballA.get();
    rb::Ball* b = m.control->ballB.get();
    frames(5);
    EXPECT_GT(a->transform().position().x, kPointA.x);
    EXPECT_EQ(b->transform().position(), kPointB);  // B waits for A's track to end
    bool bLeftAfterA = false;
    while (!m.control->passEnd && engine.frameCount() < 400) {
        frame();
        // Catches the first frame in which B is off its entry. On that very frame A must already
        // stand at (4, 0, 0), the end of its track. The flag keeps the comparison to that one
        // moment.
        if (b->transform().position() != kPointB && !bLeftAfterA) {
            bLeftAfterA = true;
            EXPECT_EQ(a->transform().position(), Vec3(4, 0, 0));
        }
    }
    ASSERT_TRUE(m.control->passEnd);
    EXPECT_TRUE(bLeftAfterA);
    EXPECT_EQ(passEnds.count(), 1u);
    ASSERT_EQ(scored.count(), 1u);
    // A = 1 and B = 1 go in and the AND box gives 1, so the row reads inputs first and output
    // last.
    EXPECT_EQ(std::get<0>(scored.calls[0]), (Row{1, 1, 1}));
    EXPECT_EQ(log.count("<color=#FFAA00>Result </color> 1 1 1"), 1);
    EXPECT_TRUE(rows[0]->done);               // the scoring took the row
    EXPECT_TRUE(ui->startBtu->interactable);  // and the panel is usable again
    // More frames after the end, with the output ball still in the slot: the run must not be
    // reported a second time.
    frames(60);
    EXPECT_EQ(passEnds.count(), 1u);
}

TEST_F(ControlSoloTest, TheNextInputAfterAFinishedRunSetsUpAFreshRunFirst) {
    open();
    ASSERT_TRUE(press(ui->A_Btu));
    ASSERT_TRUE(press(ui->startBtu));
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(log.count("<color=#FFAA00>Result </color> 1 0 0"), 1);
    // Used for its count alone. The next input removes these balls, so the pointers must not be
    // followed after that press.
    auto old = balls();
    ASSERT_EQ(old.size(), 3u);  // A and B parked at the box, the output ball in the slot

    // Watching starts after the first run has ended, so the journal holds just what the single
    // press on B causes. In the expected entry, 11 stands for A still 1 from before and B now 1.
    journal.watch(rb::ControlGame::ResetPass, "ResetPass");
    journal.watch(rb::SoloLogicUI::InputEvent, "InputEvent");
    ASSERT_TRUE(press(ui->B_Btu));
    // The controller listened before the journal did: the fresh run is set up inside its handler.
    EXPECT_EQ(journal.entries, (Entries{"ResetPass", "InputEvent(11)"}));
    EXPECT_FALSE(m.control->passEnd);
    auto now = balls();
    ASSERT_EQ(now.size(), 2u) << "the finished run's balls are gone";
    EXPECT_TRUE(m.control->ballA->GetBool());  // the panel's current A
    EXPECT_TRUE(m.control->ballB->GetBool());
    EXPECT_EQ(m.control->ballB->transform().position(), kPointB);

    ASSERT_TRUE(press(ui->startBtu));
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(log.count("<color=#FFAA00>Result </color> 1 1 1"), 1);
}

TEST_F(ControlSoloTest, StartAfterAFinishedRunRunsAFreshOne) {
    open();
    ASSERT_TRUE(press(ui->startBtu));
    ASSERT_TRUE(runToEnd());
    ASSERT_TRUE(press(ui->startBtu));
    // Checked before runToEnd(), which would otherwise return at once on the old flag and let the
    // test pass without a second run.
    EXPECT_FALSE(m.control->passEnd);
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(log.count("<color=#FFAA00>Result </color> 0 0 0"), 2);
    // Three balls again, not six: the second run replaced the balls of the first.
    EXPECT_EQ(balls().size(), 3u);
}

TEST_F(ControlSoloTest, TheWholeAndTableIsCompletedThroughTheButtons) {
    open();
    rbtest::Recorder<bool> sceneEnds(rb::SoloScore::SceneEnd);
    for (const Row& r : std::vector<Row>{{1, 1, 1}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}}) {
        SCOPED_TRACE(leveltest::describe(r));
        // The panel keeps its inputs from one run to the next and each press toggles, so a button
        // is pressed just where the wanted bit differs. From 0 0 0 to 0 1 0 that is B alone; from
        // 0 1 0 to 1 0 0 it is both.
        if (ui->a != r[0]) {
            ASSERT_TRUE(press(ui->A_Btu));
        }
        if (ui->b != r[1]) {
            ASSERT_TRUE(press(ui->B_Btu));
        }
        ASSERT_TRUE(press(ui->startBtu));
        ASSERT_TRUE(runToEnd());
        EXPECT_EQ(m.control->result, r);
    }
    for (auto* r : rows) EXPECT_TRUE(r->done);
    // Four runs end, but the scene's end is reported once, after the whole table is filled.
    ASSERT_EQ(sceneEnds.count(), 1u);
    EXPECT_FALSE(std::get<0>(sceneEnds.calls[0]));
    EXPECT_TRUE(ui->nextSceneBtu->gameObject().activeSelf());
}

TEST_F(ControlSoloTest, TheResetButtonLaysFreshBallsAndLeavesTheRunsEndAsItWas) {
    open();
    // A is set first so that the reset has something to undo. Both the fresh balls and the later
    // result 0 0 0 show that the panel's A went back to 0 as well.
    ASSERT_TRUE(press(ui->A_Btu));
    ASSERT_TRUE(press(ui->resetBtu));
    EXPECT_TRUE(log.contains("Machine (ControlSolo) Reset pass."));
    EXPECT_EQ(balls().size(), 2u);
    EXPECT_EQ(bits(balls()), "00");
    // A reset before the start still leaves the fresh balls waiting on their tracks.
    ASSERT_TRUE(press(ui->startBtu));
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(log.count("<color=#FFAA00>Result </color> 0 0 0"), 1);

    ASSERT_TRUE(press(ui->resetBtu));  // after a finished run: the flag stays
    EXPECT_TRUE(m.control->passEnd);
    // Attached after the reset button was pressed, so the one ResetPass recorded can come only
    // from the press on A.
    journal.watch(rb::ControlGame::ResetPass, "ResetPass");
    ASSERT_TRUE(press(ui->A_Btu));  // so the next input sets up yet another run
    EXPECT_EQ(journal.entries, (Entries{"ResetPass"}));
}

TEST_F(ControlSoloTest, LeavingTheLevelEmptiesEveryLevelEventButTheControllersOwnClearStep) {
    // Builds its own scene instead of calling open(), because the mission has to be in
    // Manager::Mis before the controller is there to join its ClearEvents. The fixture's mat,
    // score and rows stay unset here.
    scene([&](eng::Scene& s) {
        rb::Manager::Mis = &s.createObject("Boot").addComponent<rb::Mission>();
        leveltest::machineServices(s);
        ui = &leveltest::gatePanel(leveltest::canvas(s));
        auto& scoreObj = s.createObject("Score");
        scoreObj.addComponent<rb::SoloScore>();
        leveltest::rowPanel(scoreObj, "Row", {1, 1, 1});
        scoreObj.editorSetupAll();
        m = andMachine<rb::ControlSolo>(s);
    });
    frame();
    ASSERT_TRUE(press(ui->startBtu));
    frames(10);  // balls on their way, subscribed for removal
    // Emptied so that the line checked below must come from raising ClearEvents.
    log.clear();
    rb::Manager::Mis->ClearEvents.raise();
    EXPECT_TRUE(log.contains("Machine (ControlSolo) <color=#00AAFF>Clear all event.</color>"));
    // Pointers to the common base let events with different argument types share one list, since
    // the check needs nothing but their subscriber counts. A new level event should be added here
    // to be covered.
    const std::pair<const char*, eng::EventBase*> events[] = {
        {"ResetPass", &rb::ControlGame::ResetPass},
        {"ResetLot", &rb::ControlGame::ResetLot},
        {"ResetLotForBall", &rb::ControlGame::ResetLotForBall},
        {"PassEnd", &rb::ControlGame::PassEnd},
        {"ScoreAction", &rb::ControlSolo::ScoreAction},
        {"InputEvent", &rb::SoloLogicUI::InputEvent},
        {"ResetEvent", &rb::SoloLogicUI::ResetEvent},
        {"StartEvent", &rb::SoloLogicUI::StartEvent},
        {"ResetScene", &rb::SoloLogicUI::ResetScene},
        {"SceneEnd", &rb::SoloScore::SceneEnd},
        {"resultSend", &rb::SoloScore::resultSend}};
    for (auto& [name, e] : events) EXPECT_EQ(e->count(), 0u) << name;
    // What stays is the controller's own clear step, which goes with the controller.
    EXPECT_EQ(rb::Manager::Mis->ClearEvents.count(), 1u);
    m.root->destroy();
    frame();
    EXPECT_EQ(rb::Manager::Mis->ClearEvents.count(), 0u);
}

// ---- two outputs
class ControlSoloTwoTest : public leveltest::LevelTest {
protected:
    rb::GetMaterial* mat = nullptr;
    rb::SoloLogicUI* ui = nullptr;
    rb::ControlSoloTwo* control = nullptr;
    // No gate: track 0 carries A the long way into slot 1, track 1 carries B into slot 2, so B's bit
    // arrives first.
    void SetUp() override {
        scene([&](eng::Scene& s) {
            mat = &leveltest::machineServices(s);
            ui = &leveltest::gatePanel(leveltest::canvas(s));
            auto& root = s.createObject("Half");
            control = &root.addComponent<rb::ControlSoloTwo>();
            // The tracks are 8 and 2 units long. Leaving together, B arrives well before A, which
            // gives the test a stretch of frames with exactly one output in.
            leveltest::track(root, "Track0", kPointA, {8, 0, 0});
            leveltest::track(root, "Track1", kPointB, {2, 3, 0});
            leveltest::slot(root, "Slot1", {8, 0, 0});
            auto& second = leveltest::slot(root, "Slot2", {2, 3, 0});
            root.editorSetupAll();
            // The second output is wired by hand after the set-up, slot and plane together, so
            // that the plane showing the expected bit belongs to the slot that receives it.
            control->bits2 = &second;
            control->planeMat2 = second.gameObject().getComponent<eng::MeshRenderer>();
            auto& scoreObj = s.createObject("Score");
            auto& score = scoreObj.addComponent<rb::SoloScore>();
            leveltest::halfRowPanel(scoreObj, "Row0", {0, 1, 1, 0});
            leveltest::halfRowPanel(scoreObj, "Row1", {1, 1, 0, 1});
            scoreObj.editorSetupAll();
            score.setBit1 = score.setBit2 = score.setBit3 = {};
        });
        frame();
    }
};

TEST_F(ControlSoloTwoTest, BothBallsLeaveTogetherAndTheRunEndsWithTheSecondOutput) {
    EXPECT_EQ(control->planeMat->material, mat->matWhite);   // row entry 2
    EXPECT_EQ(control->planeMat2->material, mat->matBlack);  // row entry 3
    rbtest::Recorder<Row&> scored(rb::ControlSolo::ScoreAction);
    ASSERT_TRUE(press(ui->B_Btu));
    ASSERT_TRUE(press(ui->startBtu));
    frames(3);
    // After three frames B has already left its entry, whereas the one-output controller holds B
    // back until A's track has ended.
    EXPECT_NE(control->ballB->transform().position(), kPointB);
    while (control->resIndex == 0 && engine.frameCount() < 400) frame();
    // B's 1 lands in entry 2 although it fell into the second slot. A's 0 is still to come, and
    // entry 3 reads 0 already, so the row looks the same before and after the second output. The
    // flag and the score count below are what tell the two moments apart.
    EXPECT_EQ(control->result, (Row{0, 1, 1, 0}));  // B's bit came first
    EXPECT_FALSE(control->passEnd);
    EXPECT_EQ(scored.count(), 0u);
    for (int i = 0; i < 300 && !control->passEnd; ++i) frame();
    ASSERT_TRUE(control->passEnd);
    ASSERT_EQ(scored.count(), 1u);
    EXPECT_EQ(std::get<0>(scored.calls[0]), (Row{0, 1, 1, 0}));
    EXPECT_EQ(log.count(eng::LogLevel::Warning, "Result. Pass End."), 1);
    EXPECT_EQ(log.count("<color=#FFAA00>Result </color> 0 1 1 0"), 1);

    // The next run starts counting its outputs afresh.
    ASSERT_TRUE(press(ui->startBtu));
    // Read straight after the press, before a ball can arrive. A count left over from the finished
    // run would make the next one end at the wrong output.
    EXPECT_EQ(control->resIndex, 0);
    for (int i = 0; i < 300 && !control->passEnd; ++i) frame();
    EXPECT_EQ(log.count(eng::LogLevel::Warning, "Result. Pass End."), 2);
}

// ---- the first lesson
class LessonOneTest : public leveltest::LevelTest {
protected:
    rb::GetMaterial* mat = nullptr;
    rb::SoloLogicUI* ui = nullptr;
    rb::LessonOne* lesson = nullptr;
    // Materials of the test's own, different objects from the looks the lesson switches to, so
    // comparing pointers tells a restored line from a lit one.
    eng::MaterialPtr idleLine = eng::makeMaterial("Idle", {0.5f, 0.5f, 0.5f, 1});
    eng::MaterialPtr idleLamp = eng::makeMaterial("Dark", {0.2f, 0.2f, 0.2f, 1});
    // Lies four units below the track, where the travelling ball does not pass, so a ball found
    // exactly here is the copy.
    const Vec3 copyAt{0, -4, 0};
    // One track: ball A passes the lesson's slot half way and ends in the result slot.
    void SetUp() override {
        scene([&](eng::Scene& s) {
            mat = &leveltest::machineServices(s);
            ui = &leveltest::gatePanel(leveltest::canvas(s));
            auto& root = s.createObject("Lesson");
            lesson = &root.addComponent<rb::LessonOne>();
            leveltest::track(root, "Track0", kPointA, {8, 0, 0});
            leveltest::slot(root, "Slot", {8, 0, 0});
            // At x = 4 on a track from 0 to 8: the ball passes through it on its way to the result
            // slot.
            lesson->inBit = &leveltest::slot(root, "InBit", {4, 0, 0});
            auto renderer = [&](const char* name, const eng::MaterialPtr& m) {
                auto& r = root.createChild(name).addComponent<eng::MeshRenderer>();
                r.material = m;
                return &r;
            };
            lesson->line01 = renderer("Line01", idleLine);
            lesson->line02 = renderer("Line02", idleLine);
            lesson->outLight = renderer("Lamp", idleLamp);
            lesson->pointLight = &root.createChild("Light").addComponent<eng::PointLight>();
            lesson->outBallPoint = &leveltest::point(root, "CopyPoint", copyAt);
            // Comes after the lines, lamp, light and copy point are in place and carry their idle
            // materials, which the lesson has to remember for its reset.
            root.editorSetupAll();
            auto& scoreObj = s.createObject("Score");
            scoreObj.addComponent<rb::SoloScore>();
            leveltest::rowPanel(scoreObj, "Row", {1, 0, 1});
            scoreObj.editorSetupAll();
        });
        frame();
    }
    // Counts instead of answering yes or no, so that a copy laid twice for one passing ball would
    // fail the tests too.
    int ballsAtCopyPoint() const {
        int n = 0;
        for (auto* b : engine.findAll<rb::Ball>())
            if (b->transform().position() == copyAt) ++n;
        return n;
    }
};

TEST_F(LessonOneTest, APassingBallLightsTheLessonAndLaysACopyAndAResetPutsItBack) {
    EXPECT_EQ(lesson->points.size(), 1u);
    EXPECT_FALSE(lesson->ballB);  // one input only
    EXPECT_FALSE(lesson->pointLight->enabled());
    EXPECT_EQ(lesson->line01Old, idleLine);
    EXPECT_EQ(lesson->outLightOld, idleLamp);

    ASSERT_TRUE(press(ui->A_Btu));
    // The panel still takes the bit: the result further down reads 1 1 1, where the middle 1 is
    // the panel's B with no ball behind it and the last 1 is what ball A brought to the slot.
    ASSERT_TRUE(press(ui->B_Btu));  // no ball B: only A changes
    EXPECT_EQ(engine.findAll<rb::Ball>().size(), 1u);
    ASSERT_TRUE(press(ui->startBtu));
    for (int i = 0; i < 300 && !lesson->passEnd; ++i) frame();
    // The looks are checked after the run has ended, so they must outlast the ball's passing and
    // stay until a reset.
    ASSERT_TRUE(lesson->passEnd);
    EXPECT_TRUE(lesson->pointLight->enabled());
    EXPECT_EQ(lesson->line01->material, mat->matLineWhite);
    EXPECT_EQ(lesson->line02->material, mat->matLineWhite);
    EXPECT_EQ(lesson->outLight->material, mat->matBallLight);
    EXPECT_EQ(ballsAtCopyPoint(), 1);
    EXPECT_TRUE(log.contains("<color=#FFAA00>Result </color> 1 1 1"));

    ASSERT_TRUE(press(ui->resetBtu));
    EXPECT_FALSE(lesson->pointLight->enabled());
    EXPECT_EQ(lesson->line01->material, idleLine);
    EXPECT_EQ(lesson->line02->material, idleLine);
    EXPECT_EQ(lesson->outLight->material, idleLamp);
    // The materials and the light are back as soon as the button is pressed; the balls are counted
    // after one more frame.
    frame();
    EXPECT_EQ(ballsAtCopyPoint(), 0);  // the copy went with the run
}

TEST_F(LessonOneTest, ABlackBallShowsTheBlackLooksAndLeavesTheLightOff) {
    // No input is pressed, so ball A carries 0. The lines and the lamp still change, to their
    // black looks, and a copy is still laid. The light alone depends on a white ball.
    ASSERT_TRUE(press(ui->startBtu));
    for (int i = 0; i < 300 && !lesson->passEnd; ++i) frame();
    EXPECT_FALSE(lesson->pointLight->enabled());
    EXPECT_EQ(lesson->line01->material, mat->matLineBlack);
    EXPECT_EQ(lesson->outLight->material, mat->matBallBlack);
    EXPECT_EQ(ballsAtCopyPoint(), 1);
}

}  // namespace
