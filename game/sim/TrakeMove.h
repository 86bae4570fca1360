#pragma once
// TrakeMove: a fixed path segment (entry, up to two turn points, exit). It takes one ball per bit column
// at its entry volume, holds it until its start gate opens (at once with moveNow), moves it and raises
// ActionEndTrake on arrival. With otherParent set, that track's arrival opens this track's gate; with
// setCopyBall it moves a new ball of the entering ball's value and lets the entering ball go on.
//
// Per column: entry accepting (colli), gate open (parentOk), ball held (inBallOk). ResetTheLot restores
// all three; the set-up at the track's first frame runs it too, so a gate opened before then closes
// again. A track never destroys a ball.
#include <cstdint>
#include <vector>

#include "eng/component.h"
#include "eng/event.h"
#include "eng/object.h"
#include "sim/IBall.h"
#include "sim/ITrake.h"
#include "sim/TrakeParts.h"

namespace eng {
class Collider;
class GameObject;
}  // namespace eng

namespace rb {

class TrakeMove : public eng::Component, public ITrake, public TrakeParts {
    RB_COMPONENT(TrakeMove)
public:
    eng::Ref<TrakeMove> otherParent;
    eng::Ref<IBall> b;

    // ITrake
    void OnClickBallIn(eng::GameObject& other) override;
    void OnClickStart(bool open) final;
    eng::Event<>& ActionEndTrake() final { return actionEndTrake_; }
    // For callers that hold a track by reference: a track that is gone says "This is Null.".
    static void OnClickStart(const eng::Ref<TrakeMove>& track, bool open);

    virtual void MoveBall(eng::GameObject& ball);
    virtual void ResetTheLot();
    virtual void ResetThePass();
    // Entry, the turn points the count asks for (4: two, 3: one, otherwise none), exit.
    virtual PointPath GetTrakePoint(std::int32_t count) const;

    void CopyBall(eng::GameObject& other);
    void InputBall(eng::GameObject& other) { InfoToBall(other); }
    void InfoToBall(eng::GameObject& ball);
    // The arrival of the ball this track moved.
    void OnClickMoveEnd();

    void start() override;
    void reflect(eng::Reflector& r) override;

protected:
    // The set-up every track runs when it becomes active; subclasses that replace start() call it.
    void SetUpTrake();

private:
    void NextSceneClearEvent();
    void otherEndEvent() { OnClickStart(true); }

    eng::Event<> actionEndTrake_;
};

}  // namespace rb
