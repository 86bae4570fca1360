#pragma once
// Trake: the reduced track. It has no start gate (so it moves a ball only with moveNow), no chaining
// and no scene-leave step, and it is no ITrake: balls never hand themselves to it, a caller passes them
// with OnClickBallIn. Its level-event subscriptions end when the controller empties the events.
#include <cstdint>
#include <vector>

#include "eng/component.h"
#include "eng/event.h"
#include "eng/object.h"
#include "sim/IBall.h"
#include "sim/TrakeParts.h"

namespace eng {
class Collider;
class GameObject;
}  // namespace eng

namespace rb {

class Trake : public eng::Component, public TrakeParts {
    RB_COMPONENT(Trake)
public:
    eng::Ref<IBall> ball;
    eng::Event<> ActionEndTrake;

    void OnClickBallIn(eng::GameObject& other) { CopyOrInput(setCopyBall, other); }
    void CopyOrInput(bool copy, eng::GameObject& other);
    void MoveBall(eng::GameObject& ballObject);
    PointPath GetTrakePoint(std::int32_t count) const { return PathFor(count, displayString()); }
    void ResetTheLot() { ResetColumn(); }
    void ResetThePass() {}

    void start() override;
    void reflect(eng::Reflector& r) override;

private:
    void OnClickMoveEnd();
};

}  // namespace rb
