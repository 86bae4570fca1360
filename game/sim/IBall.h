#pragma once
// A ball carrying one bit. Implemented by scene components next to eng::Component
// (class Ball : public eng::Component, public IBall); holders never own the ball.
#include <vector>

#include "eng/event.h"
#include "eng/math.h"

namespace rb {

// The world positions a ball follows, one straight leg at a time.
using PointPath = std::vector<eng::Vec3>;

class IBall {
public:
    virtual ~IBall() = default;

    virtual bool GetBool() const = 0;
    // Sets the value and redraws the ball at once; must work on a ball not yet active.
    virtual void SetBool(bool x) = 0;
    // Places the ball on p's first point and takes the first step before returning. A call on a moving
    // ball replaces its motion, and the replaced one never reports. With lotDestroyBall the ball also
    // removes itself at the next ResetLotForBall.
    virtual void BallMoveStart(const PointPath& p, float turboSpeed, bool lotDestroyBall) = 0;
    // Raised each time a motion reaches its last point. The ball never clears it: a subscriber for one
    // motion removes its own handler when called.
    virtual eng::Event<>& ActionEndBall() = 0;
};

}  // namespace rb
