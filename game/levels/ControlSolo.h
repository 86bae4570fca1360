#pragma once
// The gate level controllers. ControlSolo: one run of a single-gate machine, inputs A and B, one output
// bit; it turns the panel's signals into balls and track starts, ends the run when the result slot
// reports and hands the row [A, B, output] to the scoring. ControlSoloTwo: two outputs (the half
// adder), the run ends with the second. LessonOne: the first lesson; a slot on the way lights two wires
// and a lamp by the passing ball's bit and lays a copy of the ball further on.
//
// The controller sits at the root of its machine: its tracks and result slot are among its children.
#include <vector>

#include "eng/event.h"
#include "eng/object.h"
#include "eng/render.h"
#include "levels/GateLevel.h"
#include "sim/ControlGame.h"

namespace eng {
class GameObject;
class MeshRenderer;
class PointLight;
}  // namespace eng

namespace rb {

class Ball;
class GetScoreBit;
class TrakeMove;

class ControlSolo : public ControlGame {
    RB_COMPONENT(ControlSolo)
public:
    // 0 carries ball A, 1 ball B, 2 and 3 (when present) start together with track 0.
    std::vector<eng::Ref<TrakeMove>> trakeMoves;
    std::vector<eng::Ref<eng::GameObject>> points;  // where balls A and B are laid
    eng::Ref<GetScoreBit> bits;                     // the result slot
    eng::Ref<eng::MeshRenderer> planeMat;           // the slot's renderer: expected output of row 0
    Row result;                                     // [A, B, output] of the current run
    eng::Ref<Ball> ballA;
    eng::Ref<Ball> ballB;  // empty when points has one entry
    bool passEnd = false;  // the run has ended: the next input or start sets up a fresh one

    // Raised with `result` itself when a run has ended.
    static inline eng::Event<Row&> ScoreAction;

    // Before the scoring, the row panels and the panel (whose start-up raises the first reset).
    int executionOrder() const override { return startOrder::kController; }
    void start() override;
    void editorSetup() override;
    void reflect(eng::Reflector& r) override;

    void ClearAllEvent() override;
    void OnClickResetPassBtu() override;
    void OnClickStartUpBtu() override;
    void OnClickPassEnd() override;
    void OnClickResetTheLot() override;
    virtual void GetResultSend(const Row& row);
    virtual void OnClickResult(bool bit);

    void OnClickInput(bool a, bool b);
    void OnClickScoreAction();
    // Runs on the scene-flow ClearEvents: takes the controller out of the panel's and scoring's events.
    void OnClearEvents();

protected:
    // A new ball of the value at the point, or null when the point or the ball factory is missing.
    Ball* layBall(bool value, const eng::Ref<eng::GameObject>& point);
    void startTrack(std::size_t i);
};

class ControlSoloTwo : public ControlSolo {
    RB_COMPONENT(ControlSoloTwo)
public:
    eng::Ref<GetScoreBit> bits2;  // the second result slot
    eng::Ref<eng::MeshRenderer> planeMat2;
    int resIndex = 0;  // output bits of this run so far

    void start() override;
    void reflect(eng::Reflector& r) override;

    void OnClickResetPassBtu() override;
    void OnClickStartUpBtu() override;
    void GetResultSend(const Row& row) override;
    void OnClickResult(bool bit) override;
};

class LessonOne : public ControlSolo {
    RB_COMPONENT(LessonOne)
public:
    eng::Ref<GetScoreBit> inBit;  // a slot the ball passes on its way
    eng::Ref<eng::MeshRenderer> line01;
    eng::Ref<eng::MeshRenderer> line02;
    eng::Ref<eng::MeshRenderer> outLight;
    eng::Ref<eng::PointLight> pointLight;
    eng::Ref<eng::GameObject> outBallPoint;  // where the copy of the passing ball is laid
    eng::MaterialPtr line01Old;
    eng::MaterialPtr line02Old;
    eng::MaterialPtr outLightOld;

    void start() override;
    void reflect(eng::Reflector& r) override;

    void OnClickResetPassBtu() override;
    void OnClickInBit(bool bit);
};

}  // namespace rb
