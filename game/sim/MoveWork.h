#pragma once
// MoveWork: moves an object along a path of up to four points, one straight leg at a time, at
// 8 x speed x turbo units per second, and calls back once the last point is reached.
//
// A leg ends one step after the step on which its target was reached or passed on some axis, by a
// jump exactly onto the target (approaching an axis from below, the target must be exceeded; from
// above, reaching it is enough). A leg whose ends coincide ends on its next step, so nothing hangs.
#include <functional>

#include "eng/component.h"
#include "eng/math.h"
#include "eng/object.h"
#include "eng/routine.h"
#include "sim/IBall.h"

namespace eng {
class GameObject;
}

namespace rb {

class MoveWork : public eng::Component {
    RB_COMPONENT(MoveWork)
public:
    using Report = std::function<void()>;

    eng::RoutineHandle e;  // the one leg routine running, if any

    // 1 point: a zero leg; 2 to 4: one leg per pair; 5 or more: first to last point directly.
    // An empty path is refused with an error line.
    void MoveStart(Report repoit, eng::GameObject& obj, const PointPath& p, float turboSpeed);

    // Each call stops the leg running now (which then never reports) and starts the new one; its
    // first step runs before the call returns.
    void MoveObjWork(Report report, eng::GameObject& obj, eng::Vec3 p1, eng::Vec3 p2, float turbine);
    void MoveObjWork(Report report, eng::GameObject& obj, eng::Vec3 p1, eng::Vec3 p2, eng::Vec3 p3,
                     float turbine);
    void MoveObjWork(Report report, eng::GameObject& obj, eng::Vec3 p1, eng::Vec3 p2, eng::Vec3 p3,
                     eng::Vec3 p4, float turbine);

    bool moving() const { return e.running(); }

private:
    eng::Routine Leg(Report report, eng::Ref<eng::GameObject> obj, eng::Vec3 p1, eng::Vec3 p2, float turbo);
};

}  // namespace rb
