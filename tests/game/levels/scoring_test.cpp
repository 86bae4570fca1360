// [Levels][SoloScore][SoloScoreBit] Truth-table scoring: the tables of a level, judging runs against their
// rows, the marks and their pop-in, moving on to the next table; the half adder rows and the free-play
// display.
#include <gtest/gtest.h>

#include "eng/announce.h"
#include "gate_fixture.h"
#include "levels/ControlSolo.h"
#include "present/Spoken.h"

namespace {

using eng::Color;
using rb::Row;
using Entries = std::vector<std::string>;

// Shown parts of a single-output row, as "R" right, "W" wrong, "C" covers, then the A and B tiles.
std::string look(rb::SoloScoreBit& r) {
    // Reads each part's own active flag and not that of its row, so the marks of a row can be told
    // whether or not its table is on show.
    auto on = [&](int i) { return r.images[std::size_t(i)]->gameObject().activeSelf(); };
    // Any colour but white reads as "0". A covered input tile therefore looks like a real 0, and
    // an untouched row {1, 1, 0} gives "C 00 out 0".
    auto bit = [&](int i) { return r.images[std::size_t(i)]->color == Color::white() ? "1" : "0"; };
    std::string s;
    if (on(2)) s += "R";
    if (on(3)) s += "W";
    // Both covers must be on for a "C"; a row with just one of them would show neither mark nor
    // cover here and fail the comparison.
    if (on(6) && on(7)) s += "C";
    return s + " " + bit(4) + bit(5) + " out " + bit(1);
}

// Plays the scoring object without a machine: the tests raise the panel's and the controller's
// static events themselves and read the outcome from the row images, the log and the journal. The
// usual order is open(), which builds the rows and opens the level, and then run() for each judged
// result.
class ScoringTest : public leveltest::LevelTest {
protected:
    rb::SoloScore* score = nullptr;
    std::vector<rb::SoloScoreBit*> rows;
    leveltest::Journal journal;

    void SetUp() override {
        // The journal is attached before a test builds its scene, so the first row sent while the
        // level opens is already in its entries.
        journal.watch(rb::SoloScore::SceneEnd, "SceneEnd");
        journal.watch(rb::SoloScore::resultSend, "resultSend");
    }
    // One table per list of rows; the rows are the scoring object's children.
    void open(const std::vector<std::vector<Row>>& tables) {
        // A test may call open() twice. Without clearing, the indices would still count the rows
        // of the scene before.
        rows.clear();
        scene([&](eng::Scene& s) {
            auto& go = s.createObject("Score");
            score = &go.addComponent<rb::SoloScore>();
            int n = 0;
            // One list for each of the four table fields. Tables are indexed straight into it, so
            // open() takes at most four; those not given stay empty.
            std::vector<std::vector<eng::Ref<rb::SoloScoreBit>>> sets(4);
            for (std::size_t t = 0; t < tables.size(); ++t)
                for (const Row& r : tables[t]) {
                    // Rows are numbered through all tables, not per table: with tables of two rows
                    // and one row, rows[2] is the only row of the second.
                    rows.push_back(&leveltest::rowPanel(go, "Row" + std::to_string(n++), r));
                    sets[t].emplace_back(rows.back());
                }
            // This set-up puts every row into all four tables, so the real split has to be
            // assigned after it; in the other order it would be overwritten.
            go.editorSetupAll();
            score->setBit0 = sets[0];
            score->setBit1 = sets[1];
            score->setBit2 = sets[2];
            score->setBit3 = sets[3];
        });
        frame();
        openLevel();
    }
    // What the panel does when the level opens.
    void openLevel() {
        // ResetScene goes back to the first table with its rows open, then ResetEvent shows the
        // current table and sends its first row. The later tests raise ResetEvent alone to bring
        // up the table reached so far.
        rb::SoloLogicUI::ResetScene.raise();
        rb::SoloLogicUI::ResetEvent.raise();
    }
    // One start and one result, as a run of the machine would give them. The start takes a wrong
    // mark left by the previous run off its row; the result is judged inside raise, so tests can
    // check it without running a frame.
    void run(Row r) {
        rb::SoloLogicUI::StartEvent.raise();
        rb::ControlSolo::ScoreAction.raise(r);
    }
    // Each row is A, B, out, in counting order, so the row for inputs A and B has index 2 * A + B:
    // a run of {1, 0, 0} belongs to rows[2].
    static std::vector<Row> andTable() { return {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 1}}; }
};

TEST_F(ScoringTest, TheSetUpPutsEveryRowInEveryTable) {
    scene([&](eng::Scene& s) {
        auto& go = s.createObject("Score");
        score = &go.addComponent<rb::SoloScore>();
        leveltest::rowPanel(go, "R0", {0, 0, 0});
        // The row under "Group" comes second in each table, which shows that the search goes below
        // direct children and keeps hierarchy order.
        leveltest::rowPanel(go.createChild("Group"), "R1", {1, 1, 1});  // rows may lie deeper
        go.editorSetupAll();
    });
    for (auto* t : {&score->setBit0, &score->setBit1, &score->setBit2, &score->setBit3}) {
        ASSERT_EQ(t->size(), 2u);
        EXPECT_EQ((*t)[1]->gameObject().name(), "R1");
    }
}

TEST_F(ScoringTest, OpeningShowsTheFirstTableWithItsRowsOpenAndSendsItsFirstRow) {
    open({{{0, 0, 1}, {1, 1, 0}}, {{1, 0, 1}}});
    // The three digits are A, B and the expected output of the first row. One entry only: the
    // second table is not announced until it is shown.
    EXPECT_EQ(journal.entries, (Entries{"resultSend(001)"}));
    EXPECT_TRUE(log.contains("Score (SoloScore) Reset the pass, FixtureScene."));
    EXPECT_TRUE(rows[0]->gameObject().activeSelf());
    EXPECT_TRUE(rows[1]->gameObject().activeSelf());
    EXPECT_FALSE(rows[2]->gameObject().activeSelf());
    EXPECT_EQ(look(*rows[0]), "C 00 out 1");
    // The row's inputs are 1 and 1 but read as 00 because they are covered; only the expected
    // output is visible.
    EXPECT_EQ(look(*rows[1]), "C 00 out 0");
    EXPECT_EQ(score->results, (std::vector<Row>{{0, 0, 1}, {1, 1, 0}}));
}

TEST_F(ScoringTest, AMatchingRunMarksItsRowRightAndRevealsTheInputs) {
    open({andTable()});
    // Drops the lines logged while opening, so that the whole log can be compared with the single
    // "Yes." below.
    log.clear();
    run({1, 0, 0});
    EXPECT_EQ(look(*rows[2]), "R 10 out 0");
    EXPECT_TRUE(rows[2]->done);
    EXPECT_EQ(log.texts(), (Entries{"Yes."}));
    // The letters are put together in the order R, W, C, so a leading C also proves that neither
    // mark is on.
    for (int i : {0, 1, 3}) EXPECT_EQ(look(*rows[std::size_t(i)]).front(), 'C') << i;

    // A row already done still matches and logs "Yes." a second time, but it counts once: three
    // rows remain open, so no SceneEnd follows.
    run({1, 0, 0});  // again: the same row, nothing else
    EXPECT_EQ(look(*rows[2]), "R 10 out 0");
    EXPECT_EQ(log.count("Yes."), 2);
    EXPECT_EQ(journal.entries, (Entries{"resultSend(000)"}));
}

TEST_F(ScoringTest, AMissMarksTheFirstOpenRowWrongUntilTheNextStart) {
    // The rows are out of counting order on purpose, to show that a miss goes to the first open
    // row of the list and not to the one nearest the run.
    open({{{1, 1, 1}, {0, 0, 0}}});
    log.clear();
    run({0, 1, 0});
    // The marked row shows the inputs of the run, 0 and 1, beside its own expected output 1; the 0
    // that the run gave is not displayed.
    EXPECT_EQ(look(*rows[0]), "W 01 out 1");
    EXPECT_FALSE(rows[0]->done);
    EXPECT_EQ(log.texts(), (Entries{"No."}));
    // The start is raised without a result, so the covers come back through the start alone and
    // not through another judgement.
    rb::SoloLogicUI::StartEvent.raise();
    EXPECT_EQ(look(*rows[0]), "C 00 out 1");
}

TEST_F(ScoringTest, AMissWithEveryRowDoneChangesNothing) {
    open({{{1, 1, 1}}});
    // With its only row done, the table has no open row left to carry a wrong mark, so the miss
    // below leaves no line and the right mark stays.
    run({1, 1, 1});
    log.clear();
    run({0, 1, 0});
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(look(*rows[0]), "R 11 out 1");
}

TEST_F(ScoringTest, CompletingATableMovesToTheNextThatTheNextResetShows) {
    open({{{1, 1, 1}, {0, 0, 0}}, {{1, 0, 1}}});
    run({1, 1, 1});
    // One of two rows is done, so the journal still holds nothing but the row sent at opening.
    EXPECT_EQ(journal.entries, (Entries{"resultSend(111)"}));
    run({0, 0, 0});
    // The argument tells whether another table follows: 1 here, 0 when the completed table was the
    // last one.
    EXPECT_EQ(journal.entries, (Entries{"resultSend(111)", "SceneEnd(1)"}));
    EXPECT_EQ(score->workIndex, 1);
    // The working list already holds the single row of the second table, although the first table
    // is still the one on screen.
    EXPECT_EQ(score->bitWork.size(), 1u);
    EXPECT_TRUE(rows[0]->gameObject().activeSelf());  // shown until the next reset

    rb::SoloLogicUI::ResetEvent.raise();
    EXPECT_FALSE(rows[0]->gameObject().activeSelf());
    EXPECT_TRUE(rows[2]->gameObject().activeSelf());
    EXPECT_EQ(look(*rows[2]), "C 00 out 1");  // never reset, but set up looking open
    // The reset sends the first row of the table it brings up, here A 1, B 0, out 1.
    EXPECT_EQ(journal.entries.back(), "resultSend(101)");
}

TEST_F(ScoringTest, TableCompletionsPastTheLastAreCounted) {
    // A level with only its first table: it can be completed again after a reset of the run.
    open({{{1, 1, 1}}});
    Entries expected;
    for (int completion = 1; completion <= 6; ++completion) {
        SCOPED_TRACE(completion);
        log.clear();
        journal.entries.clear();
        // The row is done from the first round on, yet each matching run counts as a further
        // completion, as the table has no open row and there is no next one to take its place.
        run({1, 1, 1});
        // Completions 1 to 3 end with a plain SceneEnd(0), the fourth adds a log line to it, and
        // from the fifth on there is an error and no event.
        bool fourth = completion == 4, past = completion > 4;
        EXPECT_EQ(log.count("没第5关"), fourth ? 1 : 0);
        EXPECT_EQ(log.count(eng::LogLevel::Error, "不存在场景"), past ? 1 : 0);
        EXPECT_EQ(journal.entries, past ? Entries{} : Entries{"SceneEnd(0)"});
    }
    // The index rises by one with each completion and does not stop at the number of tables.
    EXPECT_EQ(score->workIndex, 6);

    // Four tables: each completion but the last leads on, the fourth has none after it.
    open({{{0, 0, 0}}, {{0, 1, 0}}, {{1, 0, 0}}, {{1, 1, 1}}});
    // Opening has already sent row 000. Clearing it leaves the loop's own reset as the source of
    // the first entry.
    journal.entries.clear();
    // The four tables hold one AND row each, in the same order as andTable(), so every run
    // completes the table its reset has just shown.
    for (Row r : andTable()) {
        rb::SoloLogicUI::ResetEvent.raise();
        run(r);
    }
    EXPECT_EQ(journal.entries, (Entries{"resultSend(000)", "SceneEnd(1)", "resultSend(010)", "SceneEnd(1)",
                                        "resultSend(100)", "SceneEnd(1)", "resultSend(111)", "SceneEnd(0)"}));
    EXPECT_TRUE(log.contains("没第5关"));

    // Reset scene: back to the first table, every row open again.
    openLevel();
    // The index had moved past the fourth table, so this shows the scene reset undoing all
    // completions and not just the latest.
    EXPECT_EQ(score->workIndex, 0);
    EXPECT_TRUE(rows[0]->gameObject().activeSelf());
    EXPECT_FALSE(rows[0]->done);
    EXPECT_EQ(look(*rows[0]), "C 00 out 0");
}

TEST_F(ScoringTest, ATableWithoutRowsIsReportedAtTheReset) {
    open({{}});
    // An empty table has no first row to send, so the error takes the place of resultSend.
    EXPECT_TRUE(journal.entries.empty());
    EXPECT_EQ(log.count(eng::LogLevel::Error, "Score (SoloScore): the current truth table has no rows"), 1);
    run({1, 1, 1});  // nothing to judge
    EXPECT_FALSE(log.contains("Yes.") || log.contains("No."));
}

TEST_F(ScoringTest, AMarkPopsInAboveItsSizeAndSettlesAtOne) {
    open({andTable()});
    run({1, 1, 1});
    auto& mark = rows[3]->images[2]->transform();
    // Sampled before the next frame because the first step of the growth has already run inside
    // the event.
    float largest = mark.localScale().x;
    for (int i = 0; i < 30; ++i) {
        frame();
        largest = std::max(largest, mark.localScale().x);
    }
    EXPECT_GT(largest, 1.0f);
    // The scale grows by 8 per second, 8 * dt in a frame, and turns at 1.4, so it can pass that
    // peak by one step at most.
    EXPECT_LE(largest, 1.4f + 8 * dt);
    // Compared exactly: the mark has to be set to 1 at the end, not just come near it.
    EXPECT_EQ(mark.localScale(), eng::Vec3(1, 1, 1));
}

TEST_F(ScoringTest, APopInStartsSmallAndTakesAboutAFifthOfASecond) {
    open({andTable()});
    // The AND table has no row 001, and row 0 is the first one open, so it receives the mark.
    run({0, 0, 1});  // a miss: the wrong mark of row 0
    auto& mark = rows[0]->images[3]->transform();
    EXPECT_FLOAT_EQ(mark.localScale().x, 8 * dt);  // the first step ran at once
    int frames = 0;
    // The limit of 100 frames ends the loop if the mark never settles; the time check below then
    // fails instead of the test hanging.
    while (mark.localScale() != eng::Vec3(1, 1, 1) && frames < 100) {
        frame();
        ++frames;
    }
    // Growing to 1.4 at 8 per second takes 1.4 / 8 = 0.175 s. Two frames of tolerance cover the
    // step taken at once and the rounding to whole frames.
    EXPECT_NEAR(frames * dt, 0.175, 2 * dt);
}

// ---- half adder rows
class HalfRowTest : public leveltest::LevelTest {};

TEST_F(HalfRowTest, AResetShowsTheExpectedSumCarryAndValueAndHidesTheInputs) {
    rb::SoloScoreBitHalf* row = nullptr;
    scene([&](eng::Scene& s) {
        // The four values are A, B, sum and carry: 1 + 1 gives sum 0 and carry 1.
        row = &leveltest::halfRowPanel(s.createObject("Table"), "Row", {1, 1, 0, 1});
    });
    frame();
    ASSERT_EQ(row->texts.size(), 5u);
    rb::SoloLogicUI::ResetScene.raise();
    auto& im = row->images;
    auto& tx = row->texts;
    for (int i : {0, 1}) {
        EXPECT_EQ(tx[std::size_t(i)]->text, "?");
        EXPECT_EQ(tx[std::size_t(i)]->color, Color::white());
        // Text i lies on image i + 1 for all four bits, since image 0 is not a bit tile. The text
        // takes the opposite colour of its tile to stay readable.
        EXPECT_EQ(im[std::size_t(i + 1)]->color, Color::black());
    }
    EXPECT_EQ(im[3]->color, Color::black());
    EXPECT_EQ(tx[2]->text, "0");
    EXPECT_EQ(tx[2]->color, Color::white());
    EXPECT_EQ(im[4]->color, Color::white());
    EXPECT_EQ(tx[3]->text, "1");
    EXPECT_EQ(tx[3]->color, Color::black());
    // The value is carry * 2 + sum, here 1 * 2 + 0.
    EXPECT_EQ(tx[4]->text, "=2");
    EXPECT_FALSE(im[5]->gameObject().activeSelf() || im[6]->gameObject().activeSelf());

    // Called on the row directly, without a scoring object. Image 6 is the right mark and image 5
    // the wrong one, and each call has to switch the other off.
    row->ActionTrue({1, 1, 0, 1});
    EXPECT_TRUE(row->done);
    EXPECT_EQ(tx[0]->text, "1");
    EXPECT_EQ(im[2]->color, Color::white());
    EXPECT_TRUE(im[6]->gameObject().activeSelf());
    EXPECT_FALSE(im[5]->gameObject().activeSelf());

    row->ActionFalse({0, 1, 1, 0});
    EXPECT_EQ(tx[0]->text, "0");
    EXPECT_EQ(tx[1]->text, "1");
    EXPECT_TRUE(im[5]->gameObject().activeSelf());
    EXPECT_FALSE(im[6]->gameObject().activeSelf());
}

TEST_F(HalfRowTest, AHalfAdderTableIsJudgedOnFourBits) {
    rb::SoloScore* score = nullptr;
    std::vector<rb::SoloScoreBitHalf*> rows;
    scene([&](eng::Scene& s) {
        auto& go = s.createObject("Score");
        score = &go.addComponent<rb::SoloScore>();
        for (Row r : std::vector<Row>{{0, 1, 1, 0}, {1, 1, 0, 1}})
            rows.push_back(&leveltest::halfRowPanel(go, "Row" + std::to_string(rows.size()), r));
        go.editorSetupAll();
        // The set-up gave every table both rows. Emptying the other three leaves a level with one
        // table.
        score->setBit1 = score->setBit2 = score->setBit3 = {};
    });
    frame();
    rb::SoloLogicUI::ResetScene.raise();
    rb::SoloLogicUI::ResetEvent.raise();
    Row four{1, 1, 0, 1};
    rb::ControlSolo::ScoreAction.raise(four);
    EXPECT_TRUE(rows[1]->done);
    // Its three bits equal the start of row 0, {0, 1, 1, 0}, so only the differing length makes it
    // a miss. Row 1 is done, so the wrong mark lands on row 0.
    Row three{0, 1, 1};  // a single-output row never matches a four-bit one
    rb::ControlSolo::ScoreAction.raise(three);
    EXPECT_FALSE(rows[0]->done);
    EXPECT_TRUE(rows[0]->images[5]->gameObject().activeSelf());
}

// ---- free-play half adder
class HalfFreeTest : public leveltest::LevelTest {
protected:
    rb::SoloScoreHalfFree* view = nullptr;
    void SetUp() override {
        scene([&](eng::Scene& s) {
            auto& c = leveltest::canvas(s);
            auto& go = leveltest::rect(c, "Free", {0, 0}, {1000, 400});
            go.addComponent<eng::Image>();  // images 0 to 2 are the frame and the board
            // The set-up of this component skips the images of Free, Board and Title, so images[0]
            // to images[3] are A, B, Sum and Carry. The texts are those of the four tiles plus the
            // Value label.
            view = &go.addComponent<rb::SoloScoreHalfFree>();
            leveltest::tile(go, "Board", {0, 0});
            leveltest::tile(go, "Title", {0, 150});
            for (const char* t : {"A", "B", "Sum", "Carry"}) leveltest::tile(go, t, {0, 0}, true);
            leveltest::label(leveltest::rect(go, "Value", {300, 0}));
            go.editorSetupAll();
            // The buttons sit on the canvas beside Free, not below it, and are assigned by hand
            // after the set-up.
            view->nextBtn = &leveltest::button(c, "Next", {-200, -400});
            view->resetBtn = &leveltest::button(c, "Again", {200, -400});
        });
        frame();
        rb::SoloLogicUI::ResetScene.raise();
        rb::SoloLogicUI::ResetEvent.raise();
    }
    std::string digits() const {
        std::string s;
        for (int i = 0; i < 5; ++i) s += view->texts[std::size_t(i)]->text + (i < 4 ? " " : "");
        return s;
    }
    // True only if the sum, the carry and both buttons are all on; false may still mean that some
    // of them show.
    bool resultShown() const {
        return view->images[2]->gameObject().activeSelf() && view->images[3]->gameObject().activeSelf() &&
               view->nextBtn->gameObject().activeSelf() && view->resetBtn->gameObject().activeSelf();
    }
};

TEST_F(HalfFreeTest, TheSetUpTakesImagesThreeToSixAndEveryText) {
    const char* names[] = {"A", "B", "Sum", "Carry"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(view->images[std::size_t(i)]->gameObject().name(), names[i]);
    EXPECT_EQ(view->texts.size(), 5u);
}

TEST_F(HalfFreeTest, InputsShowAtOnceAndARunShowsItsResultUntilTheNextInput) {
    EXPECT_EQ(digits(), "? ? ? ? =?");
    EXPECT_FALSE(view->images[2]->gameObject().activeSelf() || view->nextBtn->gameObject().activeSelf());

    rb::SoloLogicUI::InputEvent.raise(true, false);
    EXPECT_EQ(digits(), "1 0 ? ? =?");
    EXPECT_EQ(view->images[0]->color, Color::white());

    // The row brings its own inputs: B was last shown as 0 and turns to 1 with the result.
    Row r{1, 1, 0, 1};
    rb::ControlSolo::ScoreAction.raise(r);
    EXPECT_EQ(digits(), "1 1 0 1 =2");
    EXPECT_TRUE(resultShown());
    EXPECT_TRUE(view->showScore);

    // A new input makes the old result stale, so sum, carry and value return to question marks and
    // the buttons go.
    rb::SoloLogicUI::InputEvent.raise(false, true);
    EXPECT_EQ(digits(), "0 1 ? ? =?");
    EXPECT_FALSE(view->images[2]->gameObject().activeSelf() || view->resetBtn->gameObject().activeSelf());
    EXPECT_FALSE(view->showScore);
}

TEST_F(HalfFreeTest, AShortRowIsReportedAndShowsNothing) {
    Row r{1, 1, 0};
    rb::ControlSolo::ScoreAction.raise(r);
    EXPECT_EQ(log.count(eng::LogLevel::Error,
                        "Free (SoloScoreHalfFree): a half adder row has four bits, this one 3"),
              1);
    // The row is turned down as a whole; its three usable bits do not bring up a partial result.
    EXPECT_FALSE(resultShown());
}

}  // namespace

namespace {

// The words a screen reader is given as the tables are played; the game's log reads as without them.
TEST_F(ScoringTest, EachRowsResultAndEachFinishedTableAreSaidNotLogged) {
    open({{{1, 1, 1}, {0, 0, 0}}, {{1, 0, 1}}});
    // Each entry is a key, a bracket and the text. The finished SayRow sentence fills {0} of
    // SayRowRight or SayRowWrong, which gives "A 1, B 1, out 1: right!".
    leveltest::publishTexts(engine.activeScene(),
                            "SayRow]A {0}, B {1}, out {2}\nSayRowHalf]A {0}, B {1}, sum {2}, carry {3}\n"
                            "SayRowRight]{0}: right!\nSayRowWrong]{0}: wrong\n"
                            "PanelTableDone]Table complete!\nPanelLevelDone]All done!\n");
    std::vector<std::string> said;
    eng::setAnnounceHook([&](const std::string& s) { said.push_back(s); });
    log.clear();
    run({0, 1, 0});
    run({1, 1, 1});
    run({0, 0, 0});
    // Brings up the second table. The run after it completes the last table that has rows, hence
    // "All done!" in place of "Table complete!".
    rb::SoloLogicUI::ResetEvent.raise();
    run({1, 0, 1});
    // The hook holds a reference to the local list, so it has to be removed before the test
    // returns.
    eng::setAnnounceHook(nullptr);
    // A miss is spoken with the bits of the run, 0 1 0, and not with those of the row 1 1 1 that
    // gets the mark.
    EXPECT_EQ(said, (Entries{"A 0, B 1, out 0: wrong", "A 1, B 1, out 1: right!", "A 0, B 0, out 0: right!",
                             "Table complete!", "A 1, B 0, out 1: right!", "All done!"}));
    EXPECT_EQ(log.count("Yes."), 3);
    EXPECT_EQ(log.count("No."), 1);
    for (const auto& l : log.lines()) EXPECT_EQ(l.text.find("right!"), std::string::npos) << l.text;
    // Four bits select the SayRowHalf wording with sum and carry.
    EXPECT_EQ(rb::RowInWords({1, 1, 0, 1}), "A 1, B 1, sum 0, carry 1");
}

}  // namespace
