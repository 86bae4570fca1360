#pragma once
// What the two track kinds (TrakeMove and the reduced Trake) share: the path and column fields the level
// editor sets, the path a ball is given, the column reset and the start of a ball's run.
#include <cstdint>
#include <string>
#include <vector>

#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/object.h"
#include "sim/IBall.h"

namespace eng {
class Collider;
}  // namespace eng

namespace rb {

class TrakeParts {
public:
    float turboSpeed = 1;
    bool setCopyBall = false;
    bool lotDestroyBall = true;
    eng::Ref<eng::GameObject> inPoint;
    eng::Ref<eng::GameObject> outPoint;
    std::vector<eng::Ref<eng::GameObject>> turnPoint;
    std::int32_t pointAmount = 2;
    bool moveNow = false;
    bool parentOk = false;
    bool inBallOk = false;
    eng::Ref<eng::GameObject> ballObj;
    eng::Ref<eng::Collider> colli;

protected:
    ~TrakeParts() = default;

    // Entry, the turn points the count asks for (4: two, 3: one, otherwise none), exit; `who` names the
    // track in the error when the entry or exit is missing.
    PointPath PathFor(std::int32_t count, const std::string& who) const;
    // A new column: the entry accepts again, the gate closes, no ball is held.
    void ResetColumn();

    // Hands ballObject's ball (kept in `held`) the track's path; onEnd hears its arrival.
    template <class Self>
    void StartRun(Self& self, void (Self::*onEnd)(), eng::Ref<IBall>& held, eng::GameObject& ballObject) {
        held = ballObject.getComponent<IBall>();
        if (!held) {
            eng::Log::error(self.displayString() + ": " + ballObject.name() + " is not a ball");
            return;
        }
        held->ActionEndBall().subscribe(&self, onEnd);
        held->BallMoveStart(self.GetTrakePoint(pointAmount), turboSpeed, lotDestroyBall);
    }
};

}  // namespace rb
