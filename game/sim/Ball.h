#pragma once
// Ball: the moving carrier of one bit (white = true, black = false). Tracks move it along point paths;
// on its way it hands itself to the track whose entry volume ("Trake") it enters, and acts as a switch
// between the two wires ("Line") it touches: after the second wire it reports to their wired gate and
// touches nothing more. A ball removes itself at a run reset, at a column reset when it was moved with
// lotDestroyBall, or at the end of DestroyAnim.
#include <cstdint>
#include <string>
#include <vector>

#include "eng/component.h"
#include "eng/event.h"
#include "eng/object.h"
#include "eng/routine.h"
#include "sim/IBall.h"
#include "sim/ILine.h"

namespace eng {
class Collider;
class MeshRenderer;
}  // namespace eng

namespace rb {

class Ball : public eng::Component, public IBall {
    RB_COMPONENT(Ball)
public:
    bool isWhiftBall = false;
    std::vector<eng::Ref<ILine>> lines;  // wires touched, in order; never cleared
    std::int32_t abPoint = 0;            // 0: input A of the gate, anything else input B
    eng::Ref<eng::MeshRenderer> meshRend;

    // IBall
    bool GetBool() const override { return isWhiftBall; }
    void SetBool(bool x) override;
    void BallMoveStart(const PointPath& p, float turboSpeed, bool lotDestroyBall) override;
    eng::Event<>& ActionEndBall() override { return actionEndBall_; }

    // Gate switch: hands DoWorkToLine to the gate of the wire's object (or its nearest parent).
    void ReportImHere(eng::Collider& wire);
    // White conducts (a powered wire powers both), black does not (unpowered wires show black).
    void DoWorkToLine();

    void ResetPass();
    void ResetTheLot();
    void NextSceneClearEvent();
    // Flattens the ball along its x axis over one second, then removes it.
    void DestroyAnim();

    // Template set-up: trigger collider, kinematic body without gravity or mass.
    void editorSetup() override;
    void awake() override;
    void start() override;
    void onTriggerEnter(eng::Collider& other) override;
    void reflect(eng::Reflector& r) override;

private:
    void OnClickMoveEnd();
    void RemoveSelf();
    eng::Routine ShrinkRoutine(float duration);
    eng::MeshRenderer* renderer();

    eng::Event<> actionEndBall_;
};

}  // namespace rb
