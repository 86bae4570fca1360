#pragma once
// BallProperty: a ball that stands still and only holds and shows a bit (a gate box's output ball).
// Moving or resetting it is not supported.
#include "eng/component.h"
#include "eng/event.h"
#include "eng/object.h"
#include "sim/IBall.h"

namespace eng {
class MeshRenderer;
}

namespace rb {

class BallProperty : public eng::Component, public IBall {
    RB_COMPONENT(BallProperty)
public:
    bool value = false;
    eng::Ref<eng::MeshRenderer> meshRend;
    eng::Event<> InPlace;

    bool GetBool() const override { return value; }
    // Only once the object is active (its renderer is looked up then).
    void SetBool(bool x) override;
    // Unsupported: an error line, nothing changes.
    void BallMoveStart(const PointPath& p, float turboSpeed, bool lotDestroyBall) override;
    void BallMoveStart(bool moveStop, const PointPath& p, float turboSpeed);
    void ResetPass();
    eng::Event<>& ActionEndBall() override { return actionEndBall_; }  // never raised

    // For a layout to bind to an animation or a button.
    void BallInPlace() { InPlace.raise(); }

    void awake() override;
    void reflect(eng::Reflector& r) override;

private:
    void notImplemented(const char* what) const;
    eng::Event<> actionEndBall_;
};

}  // namespace rb
