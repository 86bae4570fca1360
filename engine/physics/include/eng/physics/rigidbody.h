#pragma once
// Rigidbody: marks an object as a body. There are no dynamics: a body moves only through its
// transform (translate = a swept motion, setPosition = a jump) and never falls or collides; its
// colliders pass through volumes and report entering them. The fields are kept as data for the
// game's editor set-up.
#include "eng/component.h"

namespace eng {

enum class CollisionDetectionMode { Discrete, Continuous, ContinuousDynamic, ContinuousSpeculative };

class Rigidbody : public Component {
    RB_COMPONENT(Rigidbody)

public:
    bool isKinematic = false;
    bool useGravity = true;
    float mass = 1.0f;
    CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;

protected:
    // Adding or removing a body turns the object's colliders into bodies or volumes.
    void awake() override;
    void onDestroy() override;
};

}  // namespace eng
