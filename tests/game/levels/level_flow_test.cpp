// [Levels][Flow] The pieces of a gate level together: the start order the first reset relies on, leaving
// the level with no handler left behind, and the button fields a script presses by name.
#include <gtest/gtest.h>

#include "gate_fixture.h"
#include "levels/ControlSolo.h"
#include "levels/GuideText.h"
#include "progress/Mission.h"
#include "shell/Manager.h"

namespace {

using Entries = std::vector<std::string>;

// Builds a whole gate level in one scene and checks how its pieces meet through the shared level
// events. open() lays out the panel, a scoring object with one row, the free-play display, the
// guide and a tip, then runs a frame so that the first reset has happened by the time it returns.
// The tests then read the outcome from the pieces kept in the fields, from the handler counts of
// the events, or from the fields the components reflect.
class LevelFlowTest : public leveltest::LevelTest {
protected:
    rb::SoloLogicUI* ui = nullptr;
    rb::SoloScore* score = nullptr;
    rb::SoloScoreBit* row = nullptr;
    rb::SoloScoreHalfFree* free = nullptr;
    rb::TipsBtu* tip = nullptr;

    // The panel is made first and the pieces that must start before it after it: only the start order
    // can bring them in time for the panel's first reset.
    void open(bool withMission) {
        scene([&](eng::Scene& s) {
            // Set before any other piece is created, so that each of them can find the mission and
            // hook its clean-up to ClearEvents.
            if (withMission) rb::Manager::Mis = &s.createObject("Boot").addComponent<rb::Mission>();
            auto& c = leveltest::canvas(s);
            ui = &leveltest::gatePanel(c);
            auto& scoreObj = s.createObject("Score");
            score = &scoreObj.addComponent<rb::SoloScore>();
            row = &leveltest::rowPanel(scoreObj, "Row0", {1, 1, 1});
            scoreObj.editorSetupAll();
            auto& freeObj = s.createObject("Free");
            free = &freeObj.addComponent<rb::SoloScoreHalfFree>();
            // Tiles 3 to 6 carry a label, which gives texts 0 to 3; the Value child added next is
            // therefore text 4, the one the reset test reads.
            for (int i = 0; i < 7; ++i) leveltest::tile(freeObj, "T" + std::to_string(i), {0, 0}, i >= 3);
            freeObj.createChild("Value").addComponent<eng::Text>();
            freeObj.editorSetupAll();
            auto& guideObj = s.createObject("Guide");
            guideObj.addComponent<rb::GuideText>();
            for (int i = 0; i < 3; ++i)
                guideObj.createChild("P" + std::to_string(i)).addComponent<eng::Text>();
            guideObj.editorSetupAll();
            auto& tipObj = leveltest::button(c, "Tip", {800, 400}).gameObject();
            leveltest::tile(tipObj, "Plane", {0, 0});
            leveltest::label(tipObj);
            tip = &tipObj.addComponent<rb::TipsBtu>();
            tipObj.editorSetupAll();
        });
        frame();
    }
};

TEST_F(LevelFlowTest, ThePanelsFirstResetReachesTheScoringRowsAndDisplayMadeAfterIt) {
    leveltest::Journal journal;
    // Watching has to begin before open(), because the raise under test happens inside it. The
    // exact list also fails if the reset sends twice.
    journal.watch(rb::SoloScore::resultSend, "resultSend");
    open(false);
    EXPECT_EQ(journal.entries, (Entries{"resultSend(111)"}));
    // rowPanel paints each image grey, so white can only come from the reset.
    EXPECT_EQ(row->images[1]->color, eng::Color::white());  // the row was reset: its expected output shows
    EXPECT_TRUE(row->images[6]->gameObject().activeSelf());
    EXPECT_EQ(free->texts.at(4)->text, "=?");
    EXPECT_TRUE(log.contains("Score (SoloScore) Reset the pass, FixtureScene."));
}

TEST_F(LevelFlowTest, LeavingTheLevelTakesEveryHandlerOutOfTheLevelEvents) {
    open(true);
    ASSERT_TRUE(rb::Manager::Mis);
    // Without this check the zero counts below would also hold if nothing had ever subscribed.
    EXPECT_GT(rb::Manager::Mis->ClearEvents.count(), 0u);
    rb::Manager::Mis->ClearEvents.raise();
    // ClearEvents is in the list too: its handlers must also remove themselves from the event that
    // is being raised.
    const std::pair<const char*, eng::EventBase*> events[] = {
        {"InputEvent", &rb::SoloLogicUI::InputEvent},   {"ResetEvent", &rb::SoloLogicUI::ResetEvent},
        {"StartEvent", &rb::SoloLogicUI::StartEvent},   {"ResetScene", &rb::SoloLogicUI::ResetScene},
        {"SceneEnd", &rb::SoloScore::SceneEnd},         {"resultSend", &rb::SoloScore::resultSend},
        {"ScoreAction", &rb::ControlSolo::ScoreAction}, {"PassEnd", &rb::ControlGame::PassEnd},
        {"ClearEvents", &rb::Manager::Mis->ClearEvents}};
    for (auto& [name, e] : events) EXPECT_EQ(e->count(), 0u) << name;
}

// Finds a reference field by name, as a script's press does.
class FieldProbe : public eng::Reflector {
public:
    explicit FieldProbe(std::string_view n) : name(n) {}
    // An unknown name leaves found null, so a renamed field fails the cast in the test.
    void ref(std::string_view n, const eng::RefBase& r) override {
        if (n == name) found = r.object();
    }
    std::string_view name;
    eng::Object* found = nullptr;
};

TEST_F(LevelFlowTest, EveryButtonFieldCanBePressedByName) {
    open(false);
    // open() gives the display no buttons, so both are assigned here. They may share a spot
    // because they are only looked up, not tapped.
    free->nextBtn = &leveltest::button(ui->gameObject(), "FreeNext", {0, 100});
    free->resetBtn = &leveltest::button(ui->gameObject(), "FreeReset", {0, 100});
    struct Case {
        eng::Component* owner;
        std::vector<std::string_view> fields;
    };
    for (const Case& c :
         {Case{ui, {"resetBtu", "A_Btu", "B_Btu", "startBtu", "nextSceneBtu", "resetSceneBtu"}},
          Case{tip, {"button"}}, Case{free, {"nextBtn", "resetBtn"}}}) {
        for (std::string_view f : c.fields) {
            // A new probe for each field keeps an earlier match from hiding a missing one.
            FieldProbe probe(f);
            c.owner->reflect(probe);
            EXPECT_TRUE(dynamic_cast<eng::Button*>(probe.found)) << c.owner->typeName() << "." << f;
        }
    }
}

}  // namespace
