#pragma once
// SoloScore: the truth tables of a level (up to four, played in order) and the judge of every run.
// A run that matches a row marks it right; one that matches none marks the first open row wrong; a
// table whose rows are all right is complete (SceneEnd).
// SoloScoreHalfFree: the free-play half adder's display of each run's inputs and result; no judging.
#include <array>
#include <vector>

#include "eng/component.h"
#include "eng/event.h"
#include "eng/object.h"
#include "levels/GateLevel.h"

namespace eng {
class Button;
class Image;
class Text;
}  // namespace eng

namespace rb {

class SoloScoreBit;

class SoloScore : public eng::Component {
    RB_COMPONENT(SoloScore)
public:
    // The tables in playing order; an empty one means the level has no such table.
    std::vector<eng::Ref<SoloScoreBit>> setBit0;
    std::vector<eng::Ref<SoloScoreBit>> setBit1;
    std::vector<eng::Ref<SoloScoreBit>> setBit2;
    std::vector<eng::Ref<SoloScoreBit>> setBit3;
    std::vector<eng::Ref<SoloScoreBit>> bitWork;  // the current table
    int workIndex = 0;                            // table completions since the level (re)started
    std::vector<Row> results;                     // expected rows of bitWork, taken at the last reset
    bool yes = false;                             // the last judged run matched a row

    // true: a further table of this level is now current; false: the level has no further table.
    static inline eng::Event<bool> SceneEnd;
    // At each reset of the run: the first expected row of the current table.
    static inline eng::Event<const Row&> resultSend;

    int executionOrder() const override { return startOrder::kScoring; }
    void start() override;
    void editorSetup() override;
    void reflect(eng::Reflector& r) override;

    void ResetTheScene();
    void ResetThePass();
    void PanelSetActive(const std::vector<eng::Ref<SoloScoreBit>>& t);
    void StartAction();
    void ScoreAction(Row& row);
    static bool ArrayEqual(const Row& a, const Row& b);
    void CheckTheBit();
    void OnClickSceneEnd();
    void OnClickSound(bool);
    void OnClearEvents();
};

class SoloScoreHalfFree : public eng::Component {
    RB_COMPONENT(SoloScoreHalfFree)
public:
    // Images 3 to 6 of the subtree (own object included): A, B, sum and carry tiles.
    std::array<eng::Ref<eng::Image>, 4> images;
    // Every text of the subtree: 0 to 3 on the four tiles, 4 the decimal value.
    std::vector<eng::Ref<eng::Text>> texts;
    eng::Ref<eng::Button> nextBtn;   // shown after a run; bound in the level editor
    eng::Ref<eng::Button> resetBtn;  // likewise
    bool showScore = false;          // a run's result is on display

    int executionOrder() const override { return startOrder::kScoring; }
    void start() override;
    void editorSetup() override;
    void reflect(eng::Reflector& r) override;

    void ResetThePass();
    void OnClickInput(bool a, bool b);
    void ScoreAction(Row& row);
    void OnClearEvents();

private:
    void show(int tile, bool v);
    eng::Text* text(int i);
};

}  // namespace rb
