#pragma once
// Trake_NOT: the NOT gate as a track. The entering ball rolls into the box while a plane inside turns a
// quarter turn (about its vertical axis, the way given by the output value); a ball of the inverse
// value rises from behind and a fresh one of that value leaves along the exit. ActionEndTrake is raised
// when that output ball reaches outPoint, so the box chains like any track.
#include "eng/object.h"
#include "eng/routine.h"
#include "sim/TrakeMove.h"

namespace eng {
class GameObject;
}

namespace rb {

class Trake_NOT : public TrakeMove {
    RB_COMPONENT(Trake_NOT)
public:
    eng::Ref<eng::GameObject> backPoint;      // where the inverse ball waits, behind the plane
    eng::Ref<eng::GameObject> inEndPoint;     // end of the entering ball's run into the box
    eng::Ref<eng::GameObject> outStartPoint;  // end of the rise, start of the output run
    eng::Ref<eng::GameObject> notPlane;
    eng::Ref<eng::GameObject> inBallObj;
    eng::Ref<eng::GameObject> upBallObj;
    eng::Ref<eng::GameObject> outBallObj;
    bool outValue = false;

    void OnClickBallIn(eng::GameObject& other) override;
    // Ignores its argument: the box moves its own three balls.
    void MoveBall(eng::GameObject& ball) override;
    void ResetTheLot() override;

    void AnimMove(bool x);
    void MoveInBall();
    void UpOutBall();
    void MoveOutBall();

    void reflect(eng::Reflector& r) override;

private:
    eng::Routine RotaMove(eng::Ref<eng::GameObject> obj, bool x);
    PointPath leg(const eng::Ref<eng::GameObject>& from, const eng::Ref<eng::GameObject>& to) const;
    eng::RoutineHandle turning_;
};

}  // namespace rb
