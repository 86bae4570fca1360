/*
 * Asks the physics world, if one exists, to reclassify the object on awake and destruction,
 * passing the body only on destruction.
 */
#include "eng/physics/rigidbody.h"

#include "eng/engine.h"
#include "eng/physics/physics_world.h"

namespace eng {

void Rigidbody::awake() {
    if (auto* world = Engine::current().findSubsystem<PhysicsWorld>())
        world->reclassify(gameObject(), nullptr);
}

void Rigidbody::onDestroy() {
    if (auto* world = Engine::current().findSubsystem<PhysicsWorld>()) world->reclassify(gameObject(), this);
}

}  // namespace eng
